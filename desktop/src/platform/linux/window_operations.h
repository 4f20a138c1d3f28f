#pragma once
// The framework's window and event operations that the pages call, registered with the host
// core (which checks each call against the calling window's grant before it runs).

#include "host_core.h"
#include "window_set.h"

namespace quillarby::desktop::linux_host {

/// "window:list_windows" (the labels), the window actions that take `{label}`
/// ("window:show", "hide", "minimize", "unminimize", "toggle_maximize", "close", "set_focus",
/// "start_dragging") and "event:emit" (`{event, payload}` to every page).
void register_window_operations(HostCore& core, WindowSet& windows);

} // namespace quillarby::desktop::linux_host
