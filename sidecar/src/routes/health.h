#pragma once
// GET /health: the discovery probe and the health monitor's poll.

#include "routes/route_context.h"

namespace quillarby::sidecar {

void register_health_routes(RouteContext& context);

} // namespace quillarby::sidecar
