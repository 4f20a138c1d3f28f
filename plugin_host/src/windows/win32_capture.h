#pragma once

#include "capture_loop.h"
#include "format_runs.h"
#include "win32_file_system.h"

#include <windows.h>

namespace quillarby::plugin_host {

// The system window behind the portable window handle.
inline HWND as_hwnd(WindowHandle window) {
    return static_cast<HWND>(window);
}

// The capture loop's platform side: message pump, foreign-window scan, PrintWindow grabs, WIC.
class Win32CaptureServices : public CaptureServices {
public:
    std::int64_t now_ns() override;
    FileSystem& file_system() override { return file_system_; }
    void pump_messages() override;
    bool scan_foreign_windows(WindowHandle capture_window, std::string& diagnostic) override;
    CapturedFrame grab_frame(WindowHandle window) override;
    void write_png(const CapturedFrame& frame, const std::u16string& path) override;
    void sleep_ms(std::int32_t milliseconds) override;

private:
    Win32FileSystem file_system_;
};

// The capture loop on a real window; what the VST3 run calls with a tick that does nothing.
void capture_stable_frame(const CaptureContext& context, HWND window, const EditorTick& tick);

// Window and export services of the VST2 and CLAP runs.
class Win32LoaderPlatform : public LoaderPlatform {
public:
    void* find_export(ModuleHandle module, const char* name) override;
    WindowHandle create_capture_window(std::uint32_t width, std::uint32_t height) override;
    void show_window_no_activate(WindowHandle window) override;
    void set_window_size(WindowHandle window, std::int32_t width, std::int32_t height) override;
    void destroy_window(WindowHandle window) override;
};

// The steady clock in nanoseconds.
std::int64_t steady_now_ns();

class SteadyClock : public MonotonicClock {
public:
    std::int64_t now_ns() override { return steady_now_ns(); }
};

} // namespace quillarby::plugin_host
