#pragma once
// The sidecar's life: open the data, listen, announce the ready line, serve until told to stop
// (SIGTERM, SIGINT, or the host process is gone), then close everything.

#include "app/config.h"

#include <ostream>

namespace quillarby::sidecar {

/// Serves until stopped; answers the process exit code. The ready line goes to `ready_out`,
/// diagnostics to standard error.
int run_sidecar(const SidecarConfig& config, std::ostream& ready_out);

/// "VX_SIDECAR_READY port=<port> token=<token>"
std::string ready_line(unsigned port, std::string_view token);

} // namespace quillarby::sidecar
