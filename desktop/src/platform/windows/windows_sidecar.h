#pragma once
// The sidecar on Windows: the supervisor with the Win32 process launcher, started from the
// folder of the desktop executable (quillarby-sidecar.exe). A build that carries no sidecar
// digest runs without a sidecar.

#include "event_emitter.h"
#include "platform.h"
#include "sidecar_service.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quillarby::desktop::windows_host {

/// The sidecar service for the host core, checked against the digest built into the program;
/// without one, a service that starts nothing and has no endpoint. `app_data_dir` is the core's
/// application data directory rule; `identifier` names the local data folder; `ui_loop` is the
/// UI thread's event loop, where a failed start stops the program. Everything given by
/// reference must outlive the service.
std::unique_ptr<SidecarService>
make_windows_sidecar_service(EventEmitter& events, EventLoop& ui_loop,
                             std::function<std::filesystem::path()> app_data_dir,
                             std::string identifier);

/// The same service checked against `expected_digest` (64 hexadecimal digits).
std::unique_ptr<SidecarService>
make_supervised_windows_sidecar(EventEmitter& events, EventLoop& ui_loop,
                                std::function<std::filesystem::path()> app_data_dir,
                                std::string identifier, std::string expected_digest);

} // namespace quillarby::desktop::windows_host
