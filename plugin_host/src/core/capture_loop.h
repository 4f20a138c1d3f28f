#pragma once

#include "capture_metrics.h"
#include "captured_frame.h"
#include "host_services.h"
#include "option_map.h"
#include "stage_bookkeeping.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quillarby::plugin_host {

// The stable-frame rule: the window is grabbed every capture_grab_interval_ms, and a picture is
// final once capture_stable_comparisons comparisons in a row found it unchanged and more than the
// settle time has passed since the loop's first grab. --settle-ms takes capture_min_settle_ms to
// capture_max_settle_ms.
inline constexpr std::int32_t capture_grab_interval_ms = 300;
inline constexpr std::int32_t capture_stable_comparisons = 2;
inline constexpr std::int32_t capture_min_settle_ms = 800;
inline constexpr std::int32_t capture_max_settle_ms = 8000;

// References into one run's state that the capture loop reads and writes. The driver builds it
// once, right after the module is loaded; copies share the same state.
struct CaptureContext {
    const OptionMap* options = nullptr; // reads --output and --diagnostic-frame
    StageBookkeeping* stages = nullptr; // records "render" and "encode"
    CaptureMetrics* metrics = nullptr;  // written by the loop
    std::int32_t settle_ms = 2200;
    bool visible_desktop = false;
};

// The per-pass editor service a loader hands to the loop (nothing for VST3).
using EditorTick = std::function<void()>;

// Runs the capture loop on a loader's editor window with the loader's tick. The driver builds one
// over the run's CaptureContext for the VST2 and CLAP runs.
using CaptureCallback = std::function<void(WindowHandle window, const EditorTick& tick)>;

// What the loop needs of the platform. The Windows layer implements it with the message pump,
// EnumDesktopWindows, PrintWindow and WIC; tests use synthetic frames and a fake clock.
class CaptureServices {
public:
    virtual ~CaptureServices() = default;
    virtual std::int64_t now_ns() = 0;
    virtual FileSystem& file_system() = 0;
    // Dispatches every queued message of the thread.
    virtual void pump_messages() = 0;
    // Lists every counted foreign window into the diagnostic text; true when one was found.
    virtual bool scan_foreign_windows(WindowHandle capture_window, std::string& diagnostic) = 0;
    // Throws Failure "invalid_dimensions" or "capture_unavailable".
    virtual CapturedFrame grab_frame(WindowHandle window) = 0;
    // Throws Failure "png_unavailable", "output_unwritable" or "png_failed".
    virtual void write_png(const CapturedFrame& frame, const std::u16string& path) = 0;
    virtual void sleep_ms(std::int32_t milliseconds) = 0;
};

// The run's diagnostic text: process-wide, empty at start, never cleared; only the foreign-window
// scan appends to it.
std::string& run_diagnostic_text();

// Fails with "invalid_output" unless the path is absolute and nothing exists there; a failing
// existence test throws FileSystemError.
void check_new_output_path(const std::u16string& path, FileSystem& file_system);

// Keeps the editor alive, grabs its window every 300 ms until the picture has been stable for
// the settle time (or falls back to an animated editor's last frame) and writes the PNG to
// --output. Raises Failure with the loop's codes otherwise.
void capture_stable_frame(const CaptureContext& context, CaptureServices& services,
                          WindowHandle window, const EditorTick& tick);

} // namespace quillarby::plugin_host
