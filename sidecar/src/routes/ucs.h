#pragma once
// The UCS routes under /sound-library/ucs/: the category catalog and the classification jobs.

#include "http/router.h"
#include "routes/route_context.h"
#include "store/migrations.h"

#include <memory>
#include <span>

namespace quillarby::sidecar {

class SoundLibrary;
class UcsJobs;

/// The table of UCS job records.
std::span<const Migration> ucs_route_migrations();

void register_ucs_routes(Router& router, std::shared_ptr<UcsJobs> jobs);
/// Makes the job runner over the library with the start-up settings and registers the routes.
void register_ucs_routes(RouteContext& context, std::shared_ptr<SoundLibrary> library);

} // namespace quillarby::sidecar
