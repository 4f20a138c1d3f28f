#pragma once

#include "format_runs.h"
#include "host_services.h"

#include <string>

namespace quillarby::plugin_host {

// Lists the classes of a loaded VST2 module (one plain class, or each class of a shell) or
// captures the editor of the class --class-id names; returns the classes array text. Failures
// are thrown as Failure (the class id conversion's own errors pass through); nothing is torn
// down after one.
std::string run_vst2_module(LoaderPlatform& platform, ModuleHandle module, bool capture,
                            const std::string& class_id, const CaptureCallback& capture_callback,
                            const StageRecorder& stage_recorder);

} // namespace quillarby::plugin_host
