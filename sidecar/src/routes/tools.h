#pragma once
// /tools/*: the package catalogue, install jobs and installations of the tools manager.

#include "routes/route_context.h"
#include "store/migrations.h"

#include <memory>
#include <span>

namespace quillarby::sidecar {

class ToolsManager;

std::span<const Migration> tools_route_migrations();

void register_tools_routes(Router& router, std::shared_ptr<ToolsManager> manager, bool test_steps);
void register_tools_routes(RouteContext& context);

} // namespace quillarby::sidecar
