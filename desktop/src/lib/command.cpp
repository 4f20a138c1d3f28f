/*
 * Turns a command's result into the one text answer its page receives, and words argument errors.
 * Every way of answering ends in `deliver`, which empties the callback before calling it, so a
 * second answer finds nothing to call; the destructor takes the same route for a reply nobody
 * answered.
 */
#include "command.h"

#include <utility>

namespace quillarby::desktop {
namespace {

// An indent of -1 keeps the text on one line, and the `replace` handler substitutes invalid UTF-8
// where the default would throw.
std::string compact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

// A `char8_t` string is read as UTF-8, whereas plain `char` text would be read in the platform's
// narrow encoding.
std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string argument_error_text(std::string_view command, const ArgumentProblem& problem) {
    std::string text = "Command " + std::string(command) + ": argument \"" + problem.key + "\" ";
    if (problem.expected.empty()) {
        return text + "is missing";
    }
    return text + "must be " + std::string(problem.expected);
}

Reply::Reply(std::string command, ReplyCallback callback)
    : command_(std::move(command)), callback_(std::move(callback)) {}

// A moved-from `std::function` is not guaranteed to be empty, so the source is cleared explicitly;
// otherwise its destructor could answer too.
Reply::Reply(Reply&& other) noexcept
    : command_(std::move(other.command_)), callback_(std::exchange(other.callback_, nullptr)) {}

Reply::~Reply() {
    if (callback_) {
        fail("Command " + command_ + " ended without a reply");
    }
}

void Reply::answer(const CommandResult& result) {
    if (result) {
        succeed(*result);
    } else {
        fail(result.error());
    }
}

void Reply::succeed(const nlohmann::ordered_json& value) {
    deliver(compact(value));
}

void Reply::fail(std::string_view error_text) {
    deliver(failure(std::string(error_text)));
}

void Reply::deliver(CommandOutcome outcome) {
    if (auto callback = std::exchange(callback_, nullptr)) {
        callback(std::move(outcome));
    }
}

} // namespace quillarby::desktop
