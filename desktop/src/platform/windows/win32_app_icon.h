#pragma once
// The program's icon from its resources (app_icon.rc.in), at the system's size for the title bar
// and taskbar (large) or for the window's caption and Alt+Tab's small list (small).

#include <windows.h>

namespace quillarby::desktop::windows_host {

enum class AppIconSize { large, small };

/// The icon of the running program's executable, shared (never destroyed); null when the
/// executable carries none.
HICON load_app_icon(AppIconSize size);

} // namespace quillarby::desktop::windows_host
