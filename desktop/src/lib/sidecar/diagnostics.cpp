/*
 * Joins text and line ending before one write, then flushes so the line appears at once.
 */
#include "sidecar/diagnostics.h"

#include <cstdio>
#include <string>

namespace quillarby::desktop::sidecar {

void StandardErrorDiagnostics::write_line(std::string_view line) {
    const std::string whole = std::string(line) + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}

} // namespace quillarby::desktop::sidecar
