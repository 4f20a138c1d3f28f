/*
 * Starts the supervisor on a separate thread and coordinates that with shutdown and destruction.
 * The start gate and the flag it guards decide whether a start may still begin once shutdown was
 * called.
 */
#include "sidecar/background_started_sidecar.h"

#include "setup.h"

#include <system_error>

namespace quillarby::desktop::sidecar {

// Members initialise in declaration order, so the supervisor must stay declared after the host,
// launcher, clock, sleeper and diagnostics handed to it here.
BackgroundStartedSidecar::BackgroundStartedSidecar(std::unique_ptr<SidecarHost> host,
                                                   std::unique_ptr<ProcessLauncher> launcher,
                                                   EventEmitter& events,
                                                   std::string expected_digest,
                                                   StartFailure on_start_failure)
    : host_(std::move(host)), launcher_(std::move(launcher)),
      on_start_failure_(std::move(on_start_failure)),
      supervisor_(SidecarSupervisorParts{*host_, *launcher_, events, clock_, sleeper_, diagnostics_,
                                         std::move(expected_digest)}) {}

BackgroundStartedSidecar::~BackgroundStartedSidecar() {
    // Destroying a joinable std::thread terminates the program, and the thread still uses this
    // object's members.
    if (starter_.joinable()) {
        starter_.join();
    }
}

Result<> BackgroundStartedSidecar::start() {
    // Assigning over a joinable thread would terminate too, so an earlier start is waited for.
    if (starter_.joinable()) {
        starter_.join();
    }
    try {
        starter_ = std::thread([this] {
            // Held through the whole start and the failure callback, so that callback must not
            // call shutdown on this thread: it would wait for itself.
            const std::lock_guard lock(start_gate_);
            if (shut_down_) {
                return;
            }
            if (auto started = supervisor_.start(); !started) {
                on_start_failure_(setup_hook_failure_message(started.error()));
            }
        });
        return {};
    } catch (const std::system_error&) {
        // No thread to spare: start it here.
        return supervisor_.start();
    }
}

void BackgroundStartedSidecar::shutdown() {
    {
        // A start under way ends first; one not begun yet never begins.
        const std::lock_guard lock(start_gate_);
        shut_down_ = true;
    }
    supervisor_.shutdown();
}

} // namespace quillarby::desktop::sidecar
