// The VST3 run on Windows: the portable run over GetProcAddress, the capture window, the
// Windows capture loop and FreeLibrary.

#include "capture_window.h"
#include "format_entry_points.h"
#include "vst3_run.h"
#include "win32_capture.h"
#include "win32_file_system.h"

#include <memory>
#include <windows.h>

namespace quillarby::plugin_host {
namespace {

// Resizes the editor window for the host context's frame. It holds nothing, so it may live on
// after the run's platform object, as long as the context does.
class Win32WindowSizer : public vst3::WindowSizer {
public:
    void set_window_size(WindowHandle window, std::int32_t width, std::int32_t height) override {
        SetWindowPos(as_hwnd(window), nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

class Win32Vst3Platform : public Vst3Platform {
public:
    void* find_export(ModuleHandle module, const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
    }
    FileSystem& file_system() override { return file_system_; }
    WindowHandle create_editor_window(std::int32_t width, std::int32_t height) override {
        register_capture_window_class();
        return make_capture_window(width, height);
    }
    void show_editor_window(WindowHandle window) override {
        ShowWindow(as_hwnd(window), SW_SHOWNOACTIVATE);
        UpdateWindow(as_hwnd(window));
    }
    void destroy_window(WindowHandle window) override { DestroyWindow(as_hwnd(window)); }
    void capture_stable_frame(const CaptureContext& context, WindowHandle window,
                              const EditorTick& tick) override {
        plugin_host::capture_stable_frame(context, as_hwnd(window), tick);
    }
    void free_module(ModuleHandle module) override { FreeLibrary(static_cast<HMODULE>(module)); }
    std::unique_ptr<vst3::WindowSizer> make_window_sizer() override {
        return std::make_unique<Win32WindowSizer>();
    }

private:
    Win32FileSystem file_system_;
};

} // namespace

void run_vst3_module_win32(const Vst3RunInput& input) {
    Win32Vst3Platform platform;
    run_vst3_module(platform, input);
}

} // namespace quillarby::plugin_host
