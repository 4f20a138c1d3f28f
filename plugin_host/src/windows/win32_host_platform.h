/*
 * Declares the Windows implementations of the two interfaces the run driver works through: one for
 * operating-system services, one for running a loaded module in its plug-in format. A module
 * handle comes from load_module, goes into one of the format runs and can be given back through
 * free_module. Both classes hold their helpers by value, so references to those helpers are valid
 * only while the owning object lives.
 */
#pragma once

#include "run_driver.h"
#include "win32_capture.h"
#include "win32_file_system.h"

namespace quillarby::plugin_host {

// The run driver's operating-system side on Windows.
class Win32HostPlatform : public HostPlatform {
public:
    std::int64_t now_ns() override { return steady_now_ns(); }
    bool write_whole_file(const std::u16string& path, std::string_view bytes) override;
    FileSystem& file_system() override { return file_system_; }
    void start_watchdog(std::int32_t timeout_ms) override;
    void suppress_error_boxes() override;
    std::optional<std::u16string> thread_desktop_name() override;
    void set_per_monitor_dpi_awareness() override;
    bool initialize_com() override;
    // Throws a Failure rather than returning null, so a returned handle is always a loaded module.
    ModuleHandle load_module(const std::u16string& resolved_path) override;
    void free_module(ModuleHandle module) override;
    void capture_stable_frame(const CaptureContext& context, WindowHandle window,
                              const EditorTick& tick) override;
    // Because of noreturn, the definition must not fall off its end on any path.
    [[noreturn]] void end_process(int exit_code) override;

private:
    Win32FileSystem file_system_;
};

// The three format runs on Windows. The CLAP run is the portable one over Win32LoaderPlatform.
class Win32FormatRuns : public FormatRuns {
public:
    std::string run_vst2_module(ModuleHandle module, bool capture, const std::string& class_id_utf8,
                                const CaptureCallback& capture_callback,
                                const StageRecorder& stage_recorder) override;
    std::string run_clap_module(ModuleHandle module, const std::u16string& module_path,
                                bool capture, const std::string& class_id_utf8,
                                const CaptureCallback& capture_callback,
                                const StageRecorder& stage_recorder) override;
    void run_vst3_module(const Vst3RunInput& input) override;

private:
    // Only the CLAP run uses this and the clock; the other two formats forward to functions that
    // take neither.
    Win32LoaderPlatform loader_platform_;
    SteadyClock clock_;
};

} // namespace quillarby::plugin_host
