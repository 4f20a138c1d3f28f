#pragma once
// /assets/: the sidebar's summary, folders, playlists and their sounds, chats as sidebar
// entries, pins and the user's order. Every answer carries a JSON body.

#include "routes/route_context.h"

namespace quillarby::sidecar {

void register_assets_routes(RouteContext& context);

/// The same routes over a given router and store (tests).
void register_assets_routes(Router& router, Store& store);

} // namespace quillarby::sidecar
