#pragma once

#include <cstdint>
#include <windows.h>

namespace quillarby::plugin_host {

// The popup window in which an editor is opened: class "QuillarbyPluginCapture", title
// "Quillarby Plugin Capture", WS_POPUP | WS_CLIPCHILDREN, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, at
// 0, 0 of the thread's desktop, created hidden. The VST3 run makes its window with the same
// class, title and styles (register_capture_window_class, then make_capture_window).
inline constexpr const wchar_t* capture_window_class_name = L"QuillarbyPluginCapture";
inline constexpr const wchar_t* capture_window_title = L"Quillarby Plugin Capture";

LRESULT CALLBACK capture_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Registers the class; a second registration in the process fails harmlessly.
void register_capture_window_class();

// Creates the window at the given outer size without any size check; null when it fails.
HWND make_capture_window(int width, int height);

// Checks the picture limits, registers the class and creates the window. Throws Failure
// "invalid_dimensions" or "window_failed".
HWND create_capture_window(std::uint32_t width, std::uint32_t height);

} // namespace quillarby::plugin_host
