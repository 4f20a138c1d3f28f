#pragma once
// The updater's operations for the pages, each checked against the calling window's grant by
// the dispatcher:
//   "updater:check"    {timeout?}                -> null or {rid, version, currentVersion, date,
//   body} "updater:download" {rid, timeout?, onEvent?} -> null; each step goes to the calling
//   window as
//                                                   the event `onEvent` ({event, data})
//   "updater:install"  {rid}                     -> null
//   "resources:close"  {rid}                     -> null
// Time-outs are in milliseconds and never longer than 30 s (check) and 300 s (download).

#include "command.h"
#include "host_core.h"
#include "updater_service.h"

#include <chrono>
#include <memory>
#include <optional>

namespace quillarby::desktop::updater {

/// The page's time-out when it gives a shorter positive one, else `longest`.
std::chrono::milliseconds bounded_timeout(std::optional<double> asked,
                                          std::chrono::milliseconds longest);

/// A page's resource id: a whole number from 0 to 2^53.
Result<std::uint64_t> resource_id(double rid);

/// Installs the four operations over `service`; call before the event loop.
void register_updater_operations(HostCore& core, std::shared_ptr<UpdaterService> service);

} // namespace quillarby::desktop::updater
