#pragma once
// /settings/preferences: the user preferences the preferences panel reads and saves.

#include "routes/route_context.h"
#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> settings_migrations();

void register_settings_routes(RouteContext& context);

} // namespace quillarby::sidecar
