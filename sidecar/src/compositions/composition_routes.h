#pragma once
// The edits of a chat's compositions: a new clip list, one clip's timing, undo and redo, finding
// a clip again from a prompt, sending the arrangement to REAPER, rendering its preview mix, and
// the candidate events of its clips.

#include "render/bridge_simulation.h"
#include "routes/route_context.h"
#include "store/migrations.h"

#include <memory>
#include <span>

namespace quillarby::sidecar {

std::span<const Migration> composition_route_migrations();

void register_composition_routes(RouteContext& context, std::shared_ptr<BridgeSimulation> bridge);

} // namespace quillarby::sidecar
