#pragma once
// Take recording: start, status, stop and cancel of the one take, its audio for the page's
// preview, and a find-similar search from it. Only takes this sidecar recorded are read.

#include "routes/route_context.h"
#include "routes/similar.h"

namespace quillarby::sidecar {

void register_record_routes(RouteContext& context, std::shared_ptr<SimilarSearch> similar);

} // namespace quillarby::sidecar
