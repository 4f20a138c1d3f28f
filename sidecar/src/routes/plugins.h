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
/// /test/plugins/insertions (what it inserted). Scans and recaptures, which wait for the plug-in
/// host, run on `host_work` (made when not given), never on the request threads.
void register_plugins_routes(Router& router, std::shared_ptr<PluginLibraryService> service,
                             bool test_routes, std::shared_ptr<WorkPool> host_work = nullptr);
void register_plugins_routes(RouteContext& context);

} // namespace quillarby::sidecar
