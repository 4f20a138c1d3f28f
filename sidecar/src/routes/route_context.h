#pragma once
// What a route family gets when it registers: the router and stream registry to add to, the
// database and the start-up settings.

#include "app/config.h"
#include "http/router.h"
#include "http/work_pool.h"
#include "sound/library_folders.h"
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
    /// The library's folders, which every route family of this context checks paths against
    /// (made from the configuration when not given).
    std::shared_ptr<LibraryFolders> folders = nullptr;
    /// Run by the owner once it no longer serves, before the event loop goes away: work of the
    /// route families that answers through it ends there.
    std::vector<std::function<void()>> before_stop = {};
};

/// The pool for long file work that every route family of this context shares.
inline std::shared_ptr<WorkPool> file_work_of(RouteContext& context) {
    if (!context.file_work) {
        context.file_work = std::make_shared<WorkPool>();
    }
    return context.file_work;
}

/// The library's folders that every route family of this context shares.
inline std::shared_ptr<LibraryFolders> library_folders_of(RouteContext& context) {
    if (!context.folders) {
        context.folders = LibraryFolders::of(context.store, context.config);
    }
    return context.folders;
}

} // namespace quillarby::sidecar
