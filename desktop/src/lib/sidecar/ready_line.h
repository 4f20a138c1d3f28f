#pragma once
// The ready line in which the sidecar announces its local API endpoint on standard output:
// "VX_SIDECAR_READY port=<u16> token=<text>".

#include "sidecar_service.h"

#include <optional>
#include <string_view>

namespace quillarby::desktop::sidecar {

/// The endpoint a line of standard output (valid UTF-8) announces, or nothing when it is no
/// accepted ready line.
std::optional<SidecarEndpoint> parse_ready_line(std::string_view line);

} // namespace quillarby::desktop::sidecar
