#include "json_document.h"

namespace quillarby::desktop {

bool starts_with_byte_order_mark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF");
}

std::optional<nlohmann::json> parse_json_document(std::string_view text) {
    if (starts_with_byte_order_mark(text)) {
        return std::nullopt;
    }
    auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

} // namespace quillarby::desktop
