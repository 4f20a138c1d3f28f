/*
 * Lets callers of the dispatcher control windows and send events through named operations. The
 * from_json functions read an operation's JSON arguments into a small struct, and the handler
 * passes them to the window registry or the event emitter. Handlers hold references to both, so
 * these must live as long as a handler can run.
 */
#include "window_operations.h"

#include <array>
#include <functional>

namespace quillarby::desktop {
namespace {

struct WindowLabelArguments {
    std::string label;
};
// nlohmann::json finds from_json through the namespace of the argument type, so each overload must
// stay beside its struct.
void from_json(const nlohmann::json& args, WindowLabelArguments& out) {
    read_argument(args, "label", out.label);
}

struct EmitArguments {
    std::string event;
    nlohmann::json payload;
};
void from_json(const nlohmann::json& args, EmitArguments& out) {
    read_argument(args, "event", out.event);
    read_argument(args, "payload", out.payload);
}

struct EmitToArguments {
    std::string target;
    std::string event;
    nlohmann::json payload;
};
void from_json(const nlohmann::json& args, EmitToArguments& out) {
    read_argument(args, "target", out.target);
    read_argument(args, "event", out.event);
    read_argument(args, "payload", out.payload);
}

using WindowAction = Result<> (HostWindow::*)();

struct NamedAction {
    const char* operation;
    WindowAction action;
};

// An action that takes no arguments needs only a row here and a larger array size. The size must
// match the rows: with too few, the rest would hold null pointers that the registration loop still
// uses.
constexpr std::array<NamedAction, 8> kWindowActions{{
    {"window:show", &HostWindow::show},
    {"window:hide", &HostWindow::hide},
    {"window:minimize", &HostWindow::minimize},
    {"window:unminimize", &HostWindow::unminimize},
    {"window:toggle_maximize", &HostWindow::toggle_maximize},
    {"window:close", &HostWindow::request_close},
    {"window:set_focus", &HostWindow::set_focus},
    {"window:start_dragging", &HostWindow::start_dragging},
}};

// Turns an action's outcome into a reply: JSON null on success, otherwise the action's own error
// text.
CommandResult done(const Result<>& result) {
    if (!result) {
        return failure(result.error());
    }
    return nullptr;
}

} // namespace

void register_window_operations(CommandDispatcher& dispatcher, WindowRegistry& windows,
                                EventEmitter& events) {
    dispatcher.register_operation<NoArguments>(
        "window:list_windows", CommandMode::inline_call,
        [&windows](const CommandCaller&, NoArguments) -> CommandResult {
            return windows.labels();
        });
    for (const auto& [operation, action] : kWindowActions) {
        // The handler copies the member pointer, so each operation keeps its own action after the
        // loop has moved on.
        dispatcher.register_operation<WindowLabelArguments>(
            operation, CommandMode::inline_call,
            [&windows, action = action](const CommandCaller&,
                                        const WindowLabelArguments& args) -> CommandResult {
                // Looked up on every call rather than at registration, so windows created later
                // are found and a label no longer known gives an error instead of a stale pointer.
                HostWindow* window = windows.find_window(args.label);
                if (window == nullptr) {
                    return failure("window not found: " + args.label);
                }
                return done(std::invoke(action, *window));
            });
    }
    dispatcher.register_operation<EmitArguments>(
        "event:emit", CommandMode::inline_call,
        [&events](const CommandCaller&, const EmitArguments& args) -> CommandResult {
            // The payload is passed on as the JSON it came as; its shape is not checked here.
            events.emit_all(args.event, args.payload);
            return nullptr;
        });
    dispatcher.register_operation<EmitToArguments>(
        "event:emit_to", CommandMode::inline_call,
        [&events](const CommandCaller&, const EmitToArguments& args) -> CommandResult {
            // The target is not looked up here, unlike a window label above, so the reply is null
            // whether or not such a target exists.
            events.emit_to(args.target, args.event, args.payload);
            return nullptr;
        });
}

} // namespace quillarby::desktop
