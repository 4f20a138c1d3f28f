#pragma once
// The framework's window and event operations that pages call, for every platform: they act on
// the window registry's abstract windows and on the event emitter. The dispatcher checks each
// call against the calling window's grant before it runs.

#include "command_dispatcher.h"
#include "event_emitter.h"
#include "platform.h"

namespace quillarby::desktop {

/// "window:list_windows" (the labels); the window actions that take `{label}` ("window:show",
/// "hide", "minimize", "unminimize", "toggle_maximize", "close", "set_focus",
/// "start_dragging"); "event:emit" (`{event, payload}` to every page) and "event:emit_to"
/// (`{target, event, payload}` to the page of the window `target` only).
void register_window_operations(CommandDispatcher& dispatcher, WindowRegistry& windows,
                                EventEmitter& events);

} // namespace quillarby::desktop
