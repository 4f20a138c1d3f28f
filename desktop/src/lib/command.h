#pragma once
// A page's command request as the core sees it: who called, the command's name, its JSON
// arguments and the reply that takes exactly one answer. Commands are declared with the struct
// of their arguments (see command_arguments.h) and a body that returns the reply value or the
// plain error text.

#include "command_arguments.h"
#include "result.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quillarby::desktop {

/// What a command body answers: the reply value, or the plain error text.
using CommandResult = Result<nlohmann::ordered_json>;

/// The answer that reaches the page: the reply value as compact JSON text, or the plain error
/// text.
using CommandOutcome = Result<std::string>;

using ReplyCallback = std::function<void(CommandOutcome)>;

/// The reply channel of one request. It answers at most once; a reply dropped without an answer
/// answers "Command <name> ended without a reply" so the page's call never hangs. Move it into a
/// task to answer later, on any thread.
class Reply {
public:
    Reply(std::string command, ReplyCallback callback);
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&&) = delete;
    ~Reply();

    void answer(const CommandResult& result);
    void succeed(const nlohmann::ordered_json& value);
    void fail(std::string_view error_text);
    /// True once answered (or moved from).
    bool answered() const { return !callback_; }

private:
    void deliver(CommandOutcome outcome);
    std::string command_;
    ReplyCallback callback_;
};

/// The window whose page made the call.
struct CommandCaller {
    std::string window_label;
    /// False for a page that the program's own asset protocol did not serve.
    bool local_page = true;
};

struct CommandRequest {
    CommandCaller caller;
    std::string name;
    /// An object, or null for no arguments.
    nlohmann::json args;
    Reply reply;
};

/// A command body on the raw request. It answers `request.reply` itself (at once or later,
/// after moving the reply away). Built by `command_body` from a typed body.
using CommandHandler = std::function<void(CommandRequest& request)>;

/// Where a body runs: on the calling (main) thread before the dispatch returns; as a task on
/// the task runner; or posted to the UI thread's event loop, to run after the web view's message
/// callback has returned (for bodies that run a modal loop of their own, such as file dialogs
/// and drags, which a web view's callback must not nest).
enum class CommandMode { inline_call, task, posted };

/// The raw handler of a typed body. `Args` is decoded from the request's arguments first (a
/// missing or mistyped argument answers the argument error and the body does not run). `body`
/// is either `CommandResult(const CommandCaller&, Args)`, answered at once with what it returns,
/// or `void(const CommandCaller&, Args, Reply)`, which answers through the reply later.
template <typename Args, typename Body> CommandHandler command_body(Body body) {
    return [body = std::move(body)](CommandRequest& request) {
        Result<Args> args = decode_arguments<Args>(request.name, request.args);
        if (!args) {
            request.reply.fail(args.error());
            return;
        }
        if constexpr (std::is_invocable_v<Body&, const CommandCaller&, Args&&, Reply&&>) {
            body(request.caller, std::move(*args), std::move(request.reply));
        } else {
            request.reply.answer(body(request.caller, std::move(*args)));
        }
    };
}

/// Path from UTF-8 text, on every platform.
std::filesystem::path path_from_utf8(std::string_view text);

} // namespace quillarby::desktop
