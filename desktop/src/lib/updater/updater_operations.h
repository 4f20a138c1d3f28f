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
#include "event_emitter.h"
#include "shell_status.h"
#include "updater_service.h"

#include <chrono>
#include <memory>
#include <optional>

namespace quillarby::desktop::updater {

struct CheckArguments {
    std::optional<double> timeout;
};
void from_json(const nlohmann::json& args, CheckArguments& out);

struct DownloadArguments {
    double rid = 0;
    std::optional<double> timeout;
    std::optional<std::string> on_event;
};
void from_json(const nlohmann::json& args, DownloadArguments& out);

struct ResourceArguments {
    double rid = 0;
};
void from_json(const nlohmann::json& args, ResourceArguments& out);

/// The page's time-out when it gives a shorter positive one, else `longest`.
std::chrono::milliseconds bounded_timeout(std::optional<double> asked,
                                          std::chrono::milliseconds longest);

/// A page's resource id: a whole number from 0 to 2^53.
Result<std::uint64_t> resource_id(double rid);

CommandResult check_for_update(UpdaterService& service, const CheckArguments& args);
CommandResult download_update(UpdaterService& service, EventEmitter& events,
                              const CommandCaller& caller, const DownloadArguments& args);
CommandResult install_update(UpdaterService& service, const ResourceArguments& args);
CommandResult close_resource(UpdaterService& service, const ResourceArguments& args);

/// Installs the four operations over `service` on the host core (or a dispatcher); call before
/// the event loop. Check, download and install run as tasks; the release runs inline.
template <typename Registrar>
void register_updater_operations(Registrar& registrar, EventEmitter& events,
                                 std::shared_ptr<UpdaterService> service) {
    registrar.template register_operation<CheckArguments>(
        std::string(kUpdaterCheckOperation), CommandMode::task,
        [service](const CommandCaller&, CheckArguments args) {
            return check_for_update(*service, args);
        });
    registrar.template register_operation<DownloadArguments>(
        "updater:download", CommandMode::task,
        [service, &events](const CommandCaller& caller, DownloadArguments args) {
            return download_update(*service, events, caller, args);
        });
    registrar.template register_operation<ResourceArguments>(
        "updater:install", CommandMode::task,
        [service](const CommandCaller&, ResourceArguments args) {
            return install_update(*service, args);
        });
    registrar.template register_operation<ResourceArguments>(
        "resources:close", CommandMode::inline_call,
        [service](const CommandCaller&, ResourceArguments args) {
            return close_resource(*service, args);
        });
}

} // namespace quillarby::desktop::updater
