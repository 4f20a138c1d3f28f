#pragma once

#include "capture_loop.h"
#include "capture_metrics.h"
#include "host_services.h"
#include "option_map.h"
#include "stage_bookkeeping.h"

#include <cstdint>
#include <string>

namespace quillarby::plugin_host {

// What the VST3 run receives from the driver. It runs inside the driver's protected region,
// records its own stages on `stages`, calls the capture loop on `capture` directly, leaves the
// complete success text in `result_text` and releases the module itself.
struct Vst3RunInput {
    ModuleHandle module = nullptr;
    bool capture = false;
    const OptionMap* options = nullptr;
    StageBookkeeping* stages = nullptr;
    CaptureContext capture_context;
    const CaptureMetrics* metrics = nullptr;
    bool visible_desktop = false;
    std::string* result_text = nullptr;
};

// The three format runs, chosen by the module's extension. Each reports failure only by
// throwing (Failure, or any other error, which the driver reports as "host_error").
class FormatRuns {
public:
    virtual ~FormatRuns() = default;

    // Returns the classes array text.
    virtual std::string run_vst2_module(ModuleHandle module, bool capture,
                                        const std::string& class_id_utf8,
                                        const CaptureCallback& capture_callback,
                                        const StageRecorder& stage_recorder) = 0;

    // Returns the classes array text.
    virtual std::string run_clap_module(ModuleHandle module, const std::u16string& module_path,
                                        bool capture, const std::string& class_id_utf8,
                                        const CaptureCallback& capture_callback,
                                        const StageRecorder& stage_recorder) = 0;

    virtual void run_vst3_module(const Vst3RunInput& input) = 0;
};

// Platform services the VST2 and CLAP runs use besides the plug-in's own code.
class LoaderPlatform {
public:
    virtual ~LoaderPlatform() = default;
    // The address of a module export, or null.
    virtual void* find_export(ModuleHandle module, const char* name) = 0;
    // The capture window (hidden); throws Failure "invalid_dimensions" or "window_failed".
    virtual WindowHandle create_capture_window(std::uint32_t width, std::uint32_t height) = 0;
    virtual void show_window_no_activate(WindowHandle window) = 0;
    // Resizes without moving, reordering or activating.
    virtual void set_window_size(WindowHandle window, std::int32_t width, std::int32_t height) = 0;
    virtual void destroy_window(WindowHandle window) = 0;
};

} // namespace quillarby::plugin_host
