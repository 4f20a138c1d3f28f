#include "json_document.h"

#include "json_nesting_limit.h"

namespace quillarby::desktop {

bool starts_with_byte_order_mark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF");
}

std::optional<nlohmann::json> parse_json_document(std::string_view text) {
    if (starts_with_byte_order_mark(text)) {
        return std::nullopt;
    }
    // The library's own document builder (the one `json::parse` uses), without exceptions,
    // behind the nesting limit.
    using DocumentBuilder = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
    nlohmann::json value;
    DocumentBuilder builder(value, false);
    NestingLimitedSax<nlohmann::json, DocumentBuilder> limited(builder);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &limited) || builder.is_errored()) {
        return std::nullopt;
    }
    return value;
}

} // namespace quillarby::desktop
