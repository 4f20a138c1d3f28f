#pragma once
// The one-line description of how the sidecar process ended, printed after "sidecar terminated: "
// and sent with the `sidecar-exited` event.

#include "sidecar/child_process.h"

#include <string>

namespace quillarby::desktop::sidecar {

/// For example "exit code 1, no signal" or "no exit code, signal 9".
std::string describe_exit(const ExitRecord& exit);

} // namespace quillarby::desktop::sidecar
