/*
 * Makes the hidden popup that holds an editor and keeps mouse clicks from activating it. The class
 * has to be registered before a window of it is created; create_capture_window does both, while a
 * caller using the separate steps must keep that order.
 */
#include "capture_window.h"

#include "captured_frame.h"
#include "failure.h"

namespace quillarby::plugin_host {

LRESULT CALLBACK capture_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // MA_NOACTIVATE refuses the activation but still lets the click through to the window.
    if (message == WM_MOUSEACTIVATE) {
        return MA_NOACTIVATE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void register_capture_window_class() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = capture_window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = capture_window_class_name;
    RegisterClassW(&window_class);
}

HWND make_capture_window(int width, int height) {
    return CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, capture_window_class_name,
                           capture_window_title, WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HWND create_capture_window(std::uint32_t width, std::uint32_t height) {
    // Tested on the unsigned values, before they are converted to int.
    require_or_fail(within_picture_limits(width, height), "invalid_dimensions");
    register_capture_window_class();
    const HWND window = make_capture_window(static_cast<int>(width), static_cast<int>(height));
    require_or_fail(window != nullptr, "window_failed");
    return window;
}

} // namespace quillarby::plugin_host
