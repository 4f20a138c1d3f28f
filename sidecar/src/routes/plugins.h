#pragma once
// /plugins/*: the plug-in catalogue, pictures, captures and imports into REAPER.

#include "routes/route_context.h"
#include "store/migrations.h"

#include <memory>
#include <span>

namespace quillarby::sidecar {

class PluginLibraryService;

std::span<const Migration> plugins_route_migrations();

/// `test_routes` adds /test/plugins (the simulated REAPER's settings) and
/// /test/plugins/insertions (what it inserted).
void register_plugins_routes(Router& router, std::shared_ptr<PluginLibraryService> service,
                             bool test_routes);
void register_plugins_routes(RouteContext& context);

} // namespace quillarby::sidecar
