#pragma once
// /chat/personalization and /chat/personalization/settings: the sound-learning data the
// preferences panel shows and its on/off switch.

#include "routes/route_context.h"
#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> personalization_route_migrations();

void register_personalization_routes(RouteContext& context);

} // namespace quillarby::sidecar
