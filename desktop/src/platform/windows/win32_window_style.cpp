#include "win32_window_style.h"

namespace quillarby::desktop::windows_host {

WindowStyles window_styles_for(const WindowDefinition& definition) {
    WindowStyles styles;
    styles.frameless = !definition.decorations;
    // The web view is a child window: the frame does not paint over it.
    DWORD style = WS_CLIPCHILDREN;
    if (definition.decorations) {
        style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    } else {
        style |= WS_POPUP;
        if (definition.resizable) {
            // A caption the window never draws: the system still snaps, animates and shadows it.
            style |= WS_CAPTION | WS_SYSMENU;
        }
    }
    if (definition.resizable) {
        style |= WS_THICKFRAME;
        if (definition.maximizable) {
            style |= WS_MAXIMIZEBOX;
        }
    }
    if (definition.minimizable && (definition.decorations || definition.resizable)) {
        style |= WS_MINIMIZEBOX;
    }
    styles.style = style;

    DWORD ex_style = 0;
    if (definition.skip_taskbar) {
        ex_style |= WS_EX_TOOLWINDOW;
    } else {
        ex_style |= WS_EX_APPWINDOW;
    }
    if (definition.always_on_top) {
        ex_style |= WS_EX_TOPMOST;
    }
    if (!definition.focusable) {
        ex_style |= WS_EX_NOACTIVATE;
    }
    styles.ex_style = ex_style;
    return styles;
}

} // namespace quillarby::desktop::windows_host
