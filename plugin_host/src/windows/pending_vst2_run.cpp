// The VST2 run is not in this build yet: a ".dll" module ends the run as "host_error". The VST2
// run's own source replaces this file.

#include "format_entry_points.h"

#include <stdexcept>

namespace quillarby::plugin_host {

std::string run_vst2_module_win32(ModuleHandle, bool, const std::string&, const CaptureCallback&,
                                  const StageRecorder&) {
    throw std::logic_error("the VST2 run is not part of this build");
}

} // namespace quillarby::plugin_host
