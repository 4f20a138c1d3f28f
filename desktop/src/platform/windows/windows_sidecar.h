#pragma once
// The sidecar's Windows part for the program's assembly: the Win32 process launcher and what the
// supervisor learns of the running program (its executable, the local application-data known
// folder, its process id). The supervised sidecar itself is the core's (program_sidecar.h).

#include "platform_pieces.h"

namespace quillarby::desktop::windows_host {

SidecarParts windows_sidecar_parts();

} // namespace quillarby::desktop::windows_host
