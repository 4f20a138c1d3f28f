#pragma once
// The sidecar service of the desktop program: the supervisor with the parts it works with, kept
// together for the life of the process. Checking the sidecar (a digest of the whole file) and
// starting it take a while, so `start` runs them on a thread of its own while the UI thread goes
// on loading the pages; a failed start is handed to `on_start_failure` with the set-up failure's
// text (the platform stops the program on its UI thread).

#include "sidecar/child_process.h"
#include "sidecar/clock.h"
#include "sidecar/diagnostics.h"
#include "sidecar/sidecar_host.h"
#include "sidecar/sidecar_supervisor.h"
#include "sidecar_service.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quillarby::desktop::sidecar {

class BackgroundStartedSidecar final : public SidecarService {
public:
    using StartFailure = std::function<void(std::string message)>;

    BackgroundStartedSidecar(std::unique_ptr<SidecarHost> host,
                             std::unique_ptr<ProcessLauncher> launcher, EventEmitter& events,
                             std::string expected_digest, StartFailure on_start_failure);
    ~BackgroundStartedSidecar() override;

    std::optional<SidecarEndpoint> endpoint() const override { return supervisor_.endpoint(); }
    Result<> start() override;
    void shutdown() override;

private:
    std::unique_ptr<SidecarHost> host_;
    std::unique_ptr<ProcessLauncher> launcher_;
    StartFailure on_start_failure_;
    SteadyClock clock_;
    ThreadSleeper sleeper_;
    StandardErrorDiagnostics diagnostics_;
    SidecarSupervisor supervisor_;
    std::mutex start_gate_;
    bool shut_down_ = false;
    std::thread starter_;
};

} // namespace quillarby::desktop::sidecar
