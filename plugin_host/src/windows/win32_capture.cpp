/*
 * Binds the portable capture loop and loader interface to Win32. Most methods turn the opaque
 * handle into an HWND and forward to a free function or a single system call. capture_stable_frame
 * creates its services anew for each capture and hands them to the portable loop, which calls back
 * into them.
 */
#include "win32_capture.h"

#include "capture_window.h"
#include "foreign_window_scan.h"
#include "frame_grab.h"
#include "png_writer.h"

#include <chrono>

namespace quillarby::plugin_host {
namespace {} // namespace

// Unaffected by changes to the system time; only differences between two readings have a meaning.
std::int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t Win32CaptureServices::now_ns() {
    return steady_now_ns();
}

// Empties the calling thread's queue and returns without waiting. The null window filter includes
// the editor's child windows on this thread. WM_QUIT is removed like any other message and does
// not end the loop.
void Win32CaptureServices::pump_messages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool Win32CaptureServices::scan_foreign_windows(WindowHandle capture_window,
                                                std::string& diagnostic) {
    // The qualification is needed: the bare name would find this method again.
    return plugin_host::scan_foreign_windows(as_hwnd(capture_window), diagnostic);
}

CapturedFrame Win32CaptureServices::grab_frame(WindowHandle window) {
    return plugin_host::grab_frame(as_hwnd(window));
}

void Win32CaptureServices::write_png(const CapturedFrame& frame, const std::u16string& path) {
    plugin_host::write_png(frame, path);
}

void Win32CaptureServices::sleep_ms(std::int32_t milliseconds) {
    // The value must not be negative: -1 would convert to INFINITE.
    Sleep(static_cast<DWORD>(milliseconds));
}

void capture_stable_frame(const CaptureContext& context, HWND window, const EditorTick& tick) {
    Win32CaptureServices services;
    // The services argument selects the portable loop instead of this overload.
    plugin_host::capture_stable_frame(context, services, window, tick);
}

void* Win32LoaderPlatform::find_export(ModuleHandle module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

WindowHandle Win32LoaderPlatform::create_capture_window(std::uint32_t width, std::uint32_t height) {
    return plugin_host::create_capture_window(width, height);
}

void Win32LoaderPlatform::show_window_no_activate(WindowHandle window) {
    ShowWindow(as_hwnd(window), SW_SHOWNOACTIVATE);
}

void Win32LoaderPlatform::set_window_size(WindowHandle window, std::int32_t width,
                                          std::int32_t height) {
    // The flags make the null window and the 0, 0 position ignored, so only the size changes.
    SetWindowPos(as_hwnd(window), nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32LoaderPlatform::destroy_window(WindowHandle window) {
    // Must run on the thread that created the window; child windows are destroyed with it.
    DestroyWindow(as_hwnd(window));
}

} // namespace quillarby::plugin_host
