// The VST3 run is not in this build yet: a module of any other extension than ".dll" or ".clap"
// ends the run as "host_error". The VST3 run's own source replaces this file.

#include "format_entry_points.h"

#include <stdexcept>

namespace quillarby::plugin_host {

void run_vst3_module_win32(const Vst3RunInput&) {
    throw std::logic_error("the VST3 run is not part of this build");
}

} // namespace quillarby::plugin_host
