#pragma once
// Every route family of the sidecar. A new family adds its register function (and, when it keeps
// data, its migrations) to the two lists in all_routes.cpp.

#include "routes/route_context.h"
#include "store/migrations.h"

#include <vector>

namespace quillarby::sidecar {

/// The migrations of the core and of every family, in the order they are applied.
std::vector<Migration> all_migrations();

/// Registers every family's HTTP routes and streams.
void register_all_routes(RouteContext& context);

} // namespace quillarby::sidecar
