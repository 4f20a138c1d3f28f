#pragma once
// POST /chat/personalization/events: what the user did with sounds (dragged them out, dragged a
// selection, searched for similar ones), kept for the sound learning. An event sent twice (same
// `clientEventId`) is kept once.

#include "routes/route_context.h"
#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> preference_event_migrations();

void register_preference_event_routes(RouteContext& context);

} // namespace quillarby::sidecar
