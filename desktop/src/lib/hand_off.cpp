/*
 * Turns a second launch's arguments and working directory into one line of JSON and reads such a
 * line back, checking each value's type before taking it.
 */
#include "hand_off.h"

#include "json_document.h"

#include <nlohmann/json.hpp>

namespace quillarby::desktop {

std::string hand_off_line(const HandOff& hand_off) {
    const nlohmann::json message{{"args", hand_off.args}, {"cwd", hand_off.working_directory}};
    // Indent -1 keeps the JSON on one line, and a line feed inside an argument is escaped, so the
    // appended one is the sole terminator. Invalid UTF-8 becomes U+FFFD, where the default handler
    // would throw.
    return message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "\n";
}

Result<HandOff> parse_hand_off(std::string_view line) {
    const auto message = parse_json_document(line);
    if (!message || !message->is_object()) {
        return failure("The hand-off is not a JSON object");
    }
    const auto args = message->find("args");
    const auto cwd = message->find("cwd");
    if (args == message->end() || !args->is_array() || cwd == message->end() || !cwd->is_string()) {
        return failure("The hand-off needs args (a list) and cwd (a text)");
    }
    HandOff hand_off;
    for (const auto& arg : *args) {
        if (!arg.is_string()) {
            return failure("The hand-off's args must be texts");
        }
        hand_off.args.push_back(arg.get<std::string>());
    }
    hand_off.working_directory = cwd->get<std::string>();
    return hand_off;
}

} // namespace quillarby::desktop
