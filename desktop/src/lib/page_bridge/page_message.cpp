/*
 * Checks a bridge message step by step and moves its arguments out of the parsed document.
 */
#include "page_bridge/page_message.h"

#include "json_document.h"

namespace quillarby::desktop {

Result<PageCall> parse_page_call(std::string_view message) {
    auto value = parse_json_document(message);
    if (!value) {
        return failure("The host bridge message is not JSON");
    }
    // On a value that is not an object, find answers end(), so the lookup can precede the type
    // check.
    const auto command = value->find("command");
    if (!value->is_object() || command == value->end() || !command->is_string()) {
        return failure("The host bridge message names no command");
    }
    // Starts as null, so absent arguments and an explicit null give the same call.
    nlohmann::json args;
    if (const auto given = value->find("args"); given != value->end()) {
        args = std::move(*given);
    }
    if (!args.is_null() && !args.is_object()) {
        return failure("Command arguments must be an object");
    }
    return PageCall{command->get<std::string>(), std::move(args)};
}

} // namespace quillarby::desktop
