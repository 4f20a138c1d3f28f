#pragma once
// Sending sounds out: renders of sounds and of waveform selections (of a sound or of a project's
// audio) into the sidecar's renders folder, and spots into REAPER through the Bridge.

#include "routes/route_context.h"

namespace quillarby::sidecar {

void register_transfer_routes(RouteContext& context);

} // namespace quillarby::sidecar
