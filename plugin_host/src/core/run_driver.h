#pragma once

#include "capture_loop.h"
#include "format_runs.h"
#include "host_services.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::plugin_host {

// The operating-system side of one run. The Windows layer implements it; tests use fakes.
class HostPlatform : public MonotonicClock, public ResultFileSink {
public:
    virtual FileSystem& file_system() = 0;
    // Starts the detached watchdog that ends the process with 124 after the time-out; throws
    // when the thread cannot be started.
    virtual void start_watchdog(std::int32_t timeout_ms) = 0;
    // No error boxes for critical errors, faults or missing files.
    virtual void suppress_error_boxes() = 0;
    // The name of the calling thread's desktop, or nothing when it cannot be read.
    virtual std::optional<std::u16string> thread_desktop_name() = 0;
    virtual void set_per_monitor_dpi_awareness() = 0;
    // Single-threaded apartment; false on a failing HRESULT.
    virtual bool initialize_com() = 0;
    // Throws Failure "unsupported_architecture" or "load_failed".
    virtual ModuleHandle load_module(const std::u16string& resolved_path) = 0;
    virtual void free_module(ModuleHandle module) = 0;
    // The capture loop on the real window system.
    virtual void capture_stable_frame(const CaptureContext& context, WindowHandle window,
                                      const EditorTick& tick) = 0;
    // Ends the process with the exit code; returns only in tests.
    virtual void end_process(int exit_code) = 0;
};

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_refused = 2;
inline constexpr int exit_result_unwritable = 3;
inline constexpr int exit_timed_out = 124;

// One whole run over the command-line tokens after the program name. Returns 2 for a refused
// run (nothing written); every other run ends with end_process and its exit code (which is also
// returned when end_process returns).
int run_plugin_host(const std::vector<std::u16string>& tokens, HostPlatform& platform,
                    FormatRuns& runs);

} // namespace quillarby::plugin_host
