#include "routes/personalization.h"

#include "http/response.h"
#include "http/validation.h"
#include "settings/personalization_store.h"

#include <memory>

namespace quillarby::sidecar {

std::span<const Migration> personalization_route_migrations() {
    return personalization_migrations();
}

void register_personalization_routes(RouteContext& context) {
    const auto learning = std::make_shared<PersonalizationStore>(context.store);

    context.router.add(http::verb::get, "/chat/personalization",
                       [learning](const Request&) { return json_response(learning->view()); });

    context.router.add(
        http::verb::put, "/chat/personalization/settings", [learning](const Request& request) {
            const auto& body = request.json();
            require_object(body);
            const bool enabled = required_member(body, "enabled", JsonKind::Boolean).get<bool>();
            return json_response(learning->set_enabled(enabled));
        });
}

} // namespace quillarby::sidecar
