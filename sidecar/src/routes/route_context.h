#pragma once
// What a route family gets when it registers: the router and stream registry to add to, the
// database and the start-up settings.

#include "app/config.h"
#include "http/router.h"
#include "http/work_pool.h"
#include "store/store.h"
#include "ws/registry.h"

#include <functional>
#include <memory>
#include <vector>

namespace quillarby::sidecar {

struct RouteContext {
    Router& router;
    WsRegistry& streams;
    Store& store;
    const SidecarConfig& config;
    /// Where long file work of the routes runs (made by the route family when not given); the
    /// owner shuts it down before the event loop goes away.
    std::shared_ptr<WorkPool> file_work = nullptr;
    /// Run in order when the sidecar stops, after the request threads have ended and before the
    /// file work is shut down: each ends its family's long work (which would otherwise hold the
    /// stop up) and the pools that answer through the event loop.
    std::vector<std::function<void()>> on_stop = {};
};

/// The pool for long file work that every route family of this context shares.
inline std::shared_ptr<WorkPool> file_work_of(RouteContext& context) {
    if (!context.file_work) {
        context.file_work = std::make_shared<WorkPool>();
    }
    return context.file_work;
}

} // namespace quillarby::sidecar
