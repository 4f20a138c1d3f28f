// The VST2 run on Windows: the portable run over the Windows window and export services.

#include "format_entry_points.h"
#include "vst2_run.h"
#include "win32_capture.h"

namespace quillarby::plugin_host {

std::string run_vst2_module_win32(ModuleHandle module, bool capture,
                                  const std::string& class_id_utf8,
                                  const CaptureCallback& capture_callback,
                                  const StageRecorder& stage_recorder) {
    Win32LoaderPlatform platform;
    return run_vst2_module(platform, module, capture, class_id_utf8, capture_callback,
                           stage_recorder);
}

} // namespace quillarby::plugin_host
