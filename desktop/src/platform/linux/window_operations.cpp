/*
 * Connects operation names to calls on the window set. The actions without further arguments share
 * one handler shape, driven by a table: find the window by label, invoke the member function, and
 * turn its outcome into a reply. Listing and emitting address the set as a whole and have handlers
 * of their own. The handlers keep a reference to the set, so it must outlive their use by the
 * core.
 */
#include "window_operations.h"

#include <array>
#include <functional>

namespace quillarby::desktop::linux_host {
namespace {

using WindowAction = MaybeError (GtkWebWindow::*)();

struct NamedAction {
    const char* operation;
    WindowAction action;
};

// A further action of this signature needs just a row here and the array size raised.
const std::array<NamedAction, 8> kWindowActions{{
    {"window:show", &GtkWebWindow::show},
    {"window:hide", &GtkWebWindow::hide},
    {"window:minimize", &GtkWebWindow::minimize},
    {"window:unminimize", &GtkWebWindow::unminimize},
    {"window:toggle_maximize", &GtkWebWindow::toggle_maximize},
    {"window:close", &GtkWebWindow::request_close},
    {"window:set_focus", &GtkWebWindow::set_focus},
    {"window:start_dragging", &GtkWebWindow::start_dragging},
}};

} // namespace

void register_window_operations(HostCore& core, WindowSet& windows) {
    core.register_operation("window:list_windows", CommandMode::inline_call,
                            [&windows](CommandRequest& request) {
                                request.reply.succeed(nlohmann::json(windows.labels()));
                            });
    for (const auto& [operation, action] : kWindowActions) {
        // The member pointer is copied into the handler, while the set is held by reference.
        core.register_operation(operation, CommandMode::inline_call,
                                [&windows, action = action](CommandRequest& request) {
                                    const std::string label = request.args.text("label");
                                    GtkWebWindow* window = windows.find(label);
                                    // Looked up at each call, since windows come and go after
                                    // registration; an unknown label gets an error reply.
                                    if (window == nullptr) {
                                        request.reply.fail("window not found: " + label);
                                        return;
                                    }
                                    // A MaybeError that holds a value is a failure, and its
                                    // content becomes the error reply.
                                    if (auto error = std::invoke(action, *window)) {
                                        request.reply.fail(*error);
                                        return;
                                    }
                                    request.reply.succeed(nlohmann::json());
                                });
    }
    core.register_operation(
        "event:emit", CommandMode::inline_call, [&windows](CommandRequest& request) {
            const std::string event = request.args.text("event");
            const auto& raw = request.args.raw();
            // An event sent without a payload reaches the pages with null.
            const auto payload = raw.contains("payload") ? raw["payload"] : nlohmann::json();
            windows.emit_all(event, payload);
            request.reply.succeed(nlohmann::json());
        });
}

} // namespace quillarby::desktop::linux_host
