#pragma once
// The Win32 styles of a window made from its definition: a native frame or none (the frameless
// windows draw no frame but keep the system's resizing, snapping and shadow), the tool window of
// the tray menu (no taskbar entry, kept on top), and windows that never take the focus.

#include "app_context.h"

#include <windows.h>

namespace quillarby::desktop::windows_host {

struct WindowStyles {
    DWORD style = 0;
    DWORD ex_style = 0;
    /// The client area covers the whole window (no frame is drawn).
    bool frameless = false;
};

WindowStyles window_styles_for(const WindowDefinition& definition);

} // namespace quillarby::desktop::windows_host
