#pragma once
// The sidecar on Linux: the supervisor with the POSIX process launcher, started from the folder
// of the desktop executable (the build places quillarby-sidecar there). A build that carries no
// sidecar digest (no stand-in sidecar built and none configured) runs without a sidecar.

#include "event_emitter.h"
#include "sidecar_service.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quillarby::desktop::linux_host {

/// `app_data_dir` is the core's application data directory rule; `identifier` names the local
/// data folder.
std::unique_ptr<SidecarService>
make_sidecar_service(EventEmitter& events, std::function<std::filesystem::path()> app_data_dir,
                     std::string identifier);

} // namespace quillarby::desktop::linux_host
