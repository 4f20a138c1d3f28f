#pragma once
// The reversed rendering of a sound that the transport plays while reverse is on.

#include "routes/route_context.h"

namespace quillarby::sidecar {

void register_reverse_preview_routes(RouteContext& context);

} // namespace quillarby::sidecar
