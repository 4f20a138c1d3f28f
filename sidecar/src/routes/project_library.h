#pragma once
// /project-library/*: settings, project folders, the project list and its watch status, a
// project's detail, marks and folder, opening in REAPER, preview export and waveform, and
// loading a preview selection into a new REAPER tab.

#include "http/router.h"
#include "store/migrations.h"

#include <memory>
#include <span>

namespace quillarby::sidecar {

class BridgeSimulation;
class ProjectLibrary;

std::span<const Migration> project_library_route_migrations();

void register_project_library_routes(Router& router, std::shared_ptr<ProjectLibrary> library,
                                     std::shared_ptr<BridgeSimulation> bridge);

} // namespace quillarby::sidecar
