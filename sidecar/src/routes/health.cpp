#include "routes/health.h"

#include "http/response.h"

namespace quillarby::sidecar {

void register_health_routes(RouteContext& context) {
    context.router.add(http::verb::get, "/health", [](const Request&) {
        // The stand-in has no REAPER Bridge, so it is never ready.
        return json_response(
            {{"ok", true}, {"bridge", {{"ready", false}, {"status", "unavailable"}}}});
    });
}

} // namespace quillarby::sidecar
