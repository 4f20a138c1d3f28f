#pragma once
// A page's command request as the core sees it: who called, the command's name, its JSON
// arguments with the decoders every command uses, and the reply that takes exactly one answer.

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

/// The answer that reaches the page: on success the reply value as compact JSON text; on
/// failure the error text written as a JSON string.
struct CommandOutcome {
    bool ok = false;
    std::string json;
    bool operator==(const CommandOutcome&) const = default;
};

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

    void succeed(const nlohmann::json& value);
    void succeed(const nlohmann::ordered_json& value);
    void fail(std::string_view error_text);
    /// True once answered (or moved from).
    bool answered() const { return !callback_; }

private:
    void answer(CommandOutcome outcome);
    std::string command_;
    ReplyCallback callback_;
};

/// A page argument that is missing or of the wrong JSON type. Its text names the argument and
/// the command; the dispatcher answers with it when a body lets it escape.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The arguments object of one request with the decoders of the commands' argument types.
/// Each decoder throws `ArgumentError` when the key is missing or holds another JSON type.
class CommandArgs {
public:
    CommandArgs(std::string command, nlohmann::json args);

    std::string text(std::string_view key) const;
    /// A path from a JSON string (UTF-8).
    std::filesystem::path path(std::string_view key) const;
    /// Any JSON number, as a 64-bit float.
    double number(std::string_view key) const;
    /// A string, or nothing for null or an absent key.
    std::optional<std::string> optional_text(std::string_view key) const;
    std::vector<std::string> text_list(std::string_view key) const;
    std::vector<std::filesystem::path> path_list(std::string_view key) const;
    /// An object whose every member holds a list of strings.
    std::map<std::string, std::vector<std::string>> text_list_map(std::string_view key) const;

    const nlohmann::json& raw() const { return args_; }

private:
    const nlohmann::json* find(std::string_view key) const;
    const nlohmann::json& require(std::string_view key) const;
    [[noreturn]] void wrong_type(std::string_view key, std::string_view expected) const;
    std::string command_;
    nlohmann::json args_;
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
    CommandArgs args;
    Reply reply;
};

/// A command body. It answers `request.reply` itself (at once or later, after moving the reply
/// away). An `ArgumentError` or other `std::exception` that escapes while the reply is
/// unanswered is answered with the exception's text.
using CommandHandler = std::function<void(CommandRequest& request)>;

/// Where a body runs: on the calling (main) thread before the dispatch returns, or as a
/// detached task on the task runner.
enum class CommandMode { inline_call, task };

/// Path from UTF-8 text, on every platform.
std::filesystem::path path_from_utf8(std::string_view text);

} // namespace quillarby::desktop
