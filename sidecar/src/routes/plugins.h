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
/// The pool the plug-in host's scans and captures run on; a request it cannot take is told the
/// sidecar is busy with plug-in work.
std::shared_ptr<WorkPool> make_plugin_host_work();

void register_plugins_routes(Router& router, std::shared_ptr<PluginLibraryService> service,
                             bool test_routes, std::shared_ptr<WorkPool> host_work = nullptr);
void register_plugins_routes(RouteContext& context);

} // namespace quillarby::sidecar
