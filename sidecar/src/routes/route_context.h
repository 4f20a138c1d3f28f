#pragma once
// What a route family gets when it registers: the router and stream registry to add to, the
// database and the start-up settings.

#include "app/config.h"
#include "http/router.h"
#include "store/store.h"
#include "ws/registry.h"

namespace quillarby::sidecar {

struct RouteContext {
    Router& router;
    WsRegistry& streams;
    Store& store;
    const SidecarConfig& config;
};

} // namespace quillarby::sidecar
