#pragma once

#include "format_runs.h"

#include <string>

namespace quillarby::plugin_host {

// The VST2 and VST3 runs on Windows; their signatures are those of FormatRuns.
std::string run_vst2_module_win32(ModuleHandle module, bool capture,
                                  const std::string& class_id_utf8,
                                  const CaptureCallback& capture_callback,
                                  const StageRecorder& stage_recorder);

void run_vst3_module_win32(const Vst3RunInput& input);

} // namespace quillarby::plugin_host
