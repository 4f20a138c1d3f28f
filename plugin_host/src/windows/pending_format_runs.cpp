// The VST2 and VST3 runs are not in this build yet: such a module ends the run as "host_error".
// Their own sources replace this file.

#include "format_entry_points.h"

#include <stdexcept>

namespace quillarby::plugin_host {

std::string run_vst2_module_win32(ModuleHandle, bool, const std::string&, const CaptureCallback&,
                                  const StageRecorder&) {
    throw std::logic_error("the VST2 run is not part of this build");
}

void run_vst3_module_win32(const Vst3RunInput&) {
    throw std::logic_error("the VST3 run is not part of this build");
}

} // namespace quillarby::plugin_host
