#pragma once
// The sidecar supervisor: checks the sidecar file against the built-in digest, starts it with its
// environment, reads its output (ready line, error output), restarts it after failures with a
// back-off, and stops it with its whole process tree when the program ends.
//
// Threads: each started sidecar process gets one output-pump thread, each restart one thread that
// waits out the back-off; the supervisor owns them all. `start` runs on the caller's thread and
// returns once the process runs. `shutdown` (on close) returns when the process tree has ended;
// the destructor shuts down as well and then waits for the supervisor's threads.

#include "event_emitter.h"
#include "sidecar/background_tasks.h"
#include "sidecar/child_process.h"
#include "sidecar/clock.h"
#include "sidecar/diagnostics.h"
#include "sidecar/sidecar_host.h"
#include "sidecar/sidecar_state.h"
#include "sidecar_service.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace quillarby::desktop::sidecar {

/// What the supervisor works with; every reference must outlive the supervisor.
struct SidecarSupervisorParts {
    const SidecarHost& host;
    ProcessLauncher& launcher;
    EventEmitter& events;
    const MonotonicClock& clock;
    Sleeper& sleeper;
    DiagnosticSink& diagnostics;
    /// The SHA-256 digest (64 hexadecimal digits) of the sidecar shipped with this build.
    std::string expected_digest;
};

class SidecarSupervisor final : public SidecarService {
public:
    explicit SidecarSupervisor(SidecarSupervisorParts parts);
    /// Shuts the sidecar down and waits for the supervisor's threads.
    ~SidecarSupervisor() override;
    SidecarSupervisor(const SidecarSupervisor&) = delete;
    SidecarSupervisor& operator=(const SidecarSupervisor&) = delete;

    std::optional<SidecarEndpoint> endpoint() const override;
    Result<> start() override;
    void shutdown() override;

    /// True once `shutdown` has begun.
    bool shutdown_requested() const;

private:
    /// Verifies and starts the sidecar; the caller holds `launch_gate_`.
    Result<> start_sidecar();
    void run_event_pump(ProcessEvents& events, const std::weak_ptr<ChildProcess>& own_child);
    void
    handle_standard_output(std::string_view bytes,
                           std::optional<std::chrono::steady_clock::time_point>& first_ready_at);
    void handle_termination(const ExitRecord& exit, const std::weak_ptr<ChildProcess>& own_child,
                            std::optional<std::chrono::steady_clock::time_point> first_ready_at);
    void run_restart(std::uint32_t attempt);
    void start_task(const char* what, std::function<void()> body);
    void emit_to_all_pages(std::string_view event, const nlohmann::json& payload);

    SidecarSupervisorParts parts_;
    mutable SidecarState state_;
    /// Serialises a start with `shutdown`: a shutdown waits for a start under way, and a restart
    /// reads the shutdown flag and starts under it, so no sidecar outlives a shutdown.
    std::mutex launch_gate_;
    /// Cuts a restart wait short at shutdown.
    std::stop_source restart_waits_;
    BackgroundTasks tasks_;
};

} // namespace quillarby::desktop::sidecar
