/*
 * Pairs the process launcher with callables for the program's facts, so the process id, for one,
 * is looked up when asked for and not here.
 */
#include "windows_sidecar.h"

#include "win32_process.h"
#include "win32_sidecar_host.h"

#include <windows.h>

namespace quillarby::desktop::windows_host {

SidecarParts windows_sidecar_parts() {
    return SidecarParts{std::make_unique<Win32ProcessLauncher>(),
                        ProgramFacts{current_executable, local_app_data_folder, [] {
                                         return static_cast<std::uint32_t>(GetCurrentProcessId());
                                     }}};
}

} // namespace quillarby::desktop::windows_host
