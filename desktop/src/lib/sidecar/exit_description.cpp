/*
 * Words the code and the signal independently, so a record with neither reads "no exit code, no
 * signal".
 */
#include "sidecar/exit_description.h"

namespace quillarby::desktop::sidecar {

std::string describe_exit(const ExitRecord& exit) {
    const std::string code = exit.code ? "exit code " + std::to_string(*exit.code) : "no exit code";
    const std::string signal = exit.signal ? "signal " + std::to_string(*exit.signal) : "no signal";
    return code + ", " + signal;
}

} // namespace quillarby::desktop::sidecar
