#pragma once
// Sending sounds out: renders of sounds and of waveform selections (of a sound or of a project's
// audio) into the sidecar's renders folder, and spots into REAPER through the Bridge.

#include "routes/route_context.h"

#include <memory>

namespace quillarby::sidecar {

class BridgeSimulation;
class ProjectLibrary;

/// The Bridge is shared with the project library's routes (opening, loading to a tab); a
/// project's path in a selection stands for its preview audio.
void register_transfer_routes(RouteContext& context, std::shared_ptr<BridgeSimulation> bridge,
                              std::shared_ptr<ProjectLibrary> projects);

} // namespace quillarby::sidecar
