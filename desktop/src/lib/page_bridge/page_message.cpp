#include "page_bridge/page_message.h"

namespace quillarby::desktop {

Result<PageCall> parse_page_call(std::string_view message) {
    nlohmann::json value = nlohmann::json::parse(message, nullptr, false);
    if (value.is_discarded()) {
        return failure("The host bridge message is not JSON");
    }
    if (!value.is_object() || !value.contains("command") || !value["command"].is_string()) {
        return failure("The host bridge message names no command");
    }
    nlohmann::json args = value.value("args", nlohmann::json());
    if (!args.is_null() && !args.is_object()) {
        return failure("Command arguments must be an object");
    }
    return PageCall{value["command"].get<std::string>(), std::move(args)};
}

} // namespace quillarby::desktop
