/*
 * Launches the sidecar once its digest matches, follows its output on a pump thread and schedules
 * a delayed restart when it ends. A launch stores the child and then starts its pump; the pump
 * handles ready lines until the exit record, whose handling clears the endpoint and may start a
 * restart task that launches again. The launch gate covers a whole launch, while the endpoint,
 * child, count and shutdown flag have their own locks. Shutdown sets the flag before it passes the
 * gate, and restarts read the flag behind the gate.
 */
#include "sidecar/sidecar_supervisor.h"

#include "sidecar/exit_description.h"
#include "sidecar/ready_line.h"
#include "sidecar/restart_policy.h"
#include "sidecar/sidecar_digest.h"
#include "sidecar/sidecar_environment.h"
#include "stop_program.h"
#include "utf8_text.h"

#include <exception>
#include <system_error>

namespace quillarby::desktop::sidecar {
namespace {

// Returns a copy, so the decision that follows is made without keeping the flag's lock.
bool read_flag(bool& flag) {
    return flag;
}

// Compares ownership, not addresses, so it works even when the weak reference has expired. That
// reference keeps the control block alive, so a newer child cannot be mistaken for the old one
// through a reused address.
bool is_same_child(const std::shared_ptr<ChildProcess>& stored,
                   const std::weak_ptr<ChildProcess>& own) {
    return stored && !stored.owner_before(own) && !own.owner_before(stored);
}

} // namespace

SidecarSupervisor::SidecarSupervisor(SidecarSupervisorParts parts) : parts_(std::move(parts)) {}

SidecarSupervisor::~SidecarSupervisor() {
    // Shutdown comes before the join: it ends the sidecar and cuts restart waits short, while a
    // join alone could wait as long as the sidecar runs. The join comes before the members that
    // the tasks use are destroyed.
    shutdown();
    tasks_.join_all();
}

std::optional<SidecarEndpoint> SidecarSupervisor::endpoint() const {
    return state_.endpoint.with(
        [](const std::optional<SidecarEndpoint>& endpoint) { return endpoint; });
}

bool SidecarSupervisor::shutdown_requested() const {
    return state_.shutdown.with(read_flag);
}

Result<> SidecarSupervisor::start() {
    const std::lock_guard gate(launch_gate_);
    return start_sidecar();
}

Result<> SidecarSupervisor::start_sidecar() {
    const Result<std::filesystem::path> desktop_executable = parts_.host.desktop_executable();
    if (!desktop_executable.has_value()) {
        return failure("Unable to locate the desktop executable: " + desktop_executable.error());
    }
    std::filesystem::path sidecar_path = desktop_executable.value();
    sidecar_path.replace_filename(sidecar_file_name);

    // Checked before the file is opened, so a build without a usable digest reports that cause and
    // not a mismatch.
    if (!is_valid_digest_text(parts_.expected_digest)) {
        return failure(std::string(kMissingDigestMessage));
    }
    Result<std::unique_ptr<ExecutableFile>> file = parts_.launcher.open_executable(sidecar_path);
    if (!file.has_value()) {
        return failure("Unable to open bundled sidecar " + path_text(sidecar_path) + ": " +
                       file.error());
    }
    const Result<std::string> digest = sha256_hex(*file.value());
    if (!digest.has_value()) {
        return failure("Unable to verify bundled sidecar " + path_text(sidecar_path) + ": " +
                       digest.error());
    }
    if (!digests_match(parts_.expected_digest, digest.value())) {
        return failure("Bundled sidecar failed integrity verification and will not be started.");
    }

    const Result<EnvironmentAdditions> environment = sidecar_environment(parts_.host);
    if (!environment.has_value()) {
        return failure(environment.error());
    }
    // The opened file that was hashed is the one started.
    Result<SpawnedChild> spawned = parts_.launcher.spawn(*file.value(), environment.value());
    if (!spawned.has_value()) {
        return failure(spawned.error());
    }
    file.value().reset();

    std::shared_ptr<ChildProcess> spawned_child = std::move(spawned.value().child);
    // Taken before the move below, which leaves spawned_child empty.
    const std::weak_ptr<ChildProcess> own_child = spawned_child;
    state_.child.with([&](std::shared_ptr<ChildProcess>& child) {
        // A handle still stored is released without stopping its process.
        child = std::move(spawned_child);
    });
    std::shared_ptr<ProcessEvents> events = std::move(spawned.value().events);
    // The pump starts only after the child is stored. Otherwise a process that ends at once could
    // be handled while the slot is still empty, and its dead handle would be stored afterwards.
    // The events are held by shared_ptr because std::function needs a body that can be copied.
    start_task("sidecar event pump",
               [this, events, own_child] { run_event_pump(*events, own_child); });
    return {};
}

void SidecarSupervisor::run_event_pump(ProcessEvents& events,
                                       const std::weak_ptr<ChildProcess>& own_child) {
    // Local to this pump, so the time needs no lock and each new process begins without one.
    std::optional<std::chrono::steady_clock::time_point> first_ready_at;
    for (;;) {
        const ProcessEvent event = events.next();
        if (const auto* output = std::get_if<StandardOutput>(&event)) {
            handle_standard_output(output->bytes, first_ready_at);
        } else if (const auto* error_output = std::get_if<ErrorOutput>(&event)) {
            const std::string text = decode_utf8_lossy(error_output->bytes);
            parts_.diagnostics.write_line("sidecar: " + std::string(trim_white_space(text)));
        } else if (const auto* failure = std::get_if<ReadFailure>(&event)) {
            parts_.diagnostics.write_line("sidecar process error: " + failure->text);
        } else if (const auto* exit = std::get_if<ExitRecord>(&event)) {
            // The exit record is the last event handled; the ready time goes along so the restart
            // rule can measure the healthy run.
            handle_termination(*exit, own_child, first_ready_at);
            return;
        } else {
            return;
        }
    }
}

void SidecarSupervisor::handle_standard_output(
    std::string_view bytes, std::optional<std::chrono::steady_clock::time_point>& first_ready_at) {
    const std::string text = decode_utf8_lossy(bytes);
    for (const std::string_view line : split_lines(text)) {
        std::optional<SidecarEndpoint> announced = parse_ready_line(line);
        if (!announced) {
            continue;
        }
        // Only the first ready line sets the time. A later one replaces the endpoint but does not
        // shorten the measured run.
        if (!first_ready_at) {
            first_ready_at = parts_.clock.now();
        }
        // Stored before the event goes out, so a page that asks for the endpoint on
        // "sidecar-ready" can find it.
        state_.endpoint.with(
            [&](std::optional<SidecarEndpoint>& endpoint) { endpoint = std::move(announced); });
        emit_to_all_pages("sidecar-ready", nullptr);
    }
}

void SidecarSupervisor::handle_termination(
    const ExitRecord& exit, const std::weak_ptr<ChildProcess>& own_child,
    std::optional<std::chrono::steady_clock::time_point> first_ready_at) {
    const std::string description = describe_exit(exit);
    parts_.diagnostics.write_line("sidecar terminated: " + description);
    state_.endpoint.with([](std::optional<SidecarEndpoint>& endpoint) { endpoint.reset(); });
    state_.child.with([&](std::shared_ptr<ChildProcess>& child) {
        // Only this process's handle: a newer sidecar's handle stays where shutdown finds it.
        if (is_same_child(child, own_child)) {
            child.reset();
        }
    });
    emit_to_all_pages("sidecar-exited", description);

    // An exit after shutdown has begun is reported to the pages but neither counted nor followed
    // by a restart.
    if (state_.shutdown.with(read_flag)) {
        return;
    }
    const auto ended_at = parts_.clock.now();
    // Reading and writing happen in one locked step. With 2 earlier failures and a run of 10
    // seconds the count becomes 3 and the wait 4 seconds; the next short run gives 4 and no
    // restart. After a run of 60 seconds from the first ready line the count is 1 again.
    const std::uint32_t attempt = state_.restart_attempts.with([&](std::uint32_t& attempts) {
        attempts = next_restart_attempt(attempts, first_ready_at, ended_at);
        return attempts;
    });
    if (attempt > max_restart_attempts) {
        return;
    }
    start_task("sidecar restart thread", [this, attempt] { run_restart(attempt); });
}

void SidecarSupervisor::run_restart(std::uint32_t attempt) {
    // The wait is outside the gate, so neither a start nor a shutdown is held up by the back-off.
    // It can end early through the stop token, so the flag is read afterwards.
    parts_.sleeper.sleep_for(restart_delay(attempt), restart_waits_.get_token());
    const std::lock_guard gate(launch_gate_);
    // Read while holding the gate. Either the flag is already set here, or shutdown has yet to
    // pass the gate and will find the child that this launch stores.
    if (state_.shutdown.with(read_flag)) {
        return;
    }
    // A failed start has no pump and therefore no exit record, so it is logged and does not lead
    // to another restart.
    if (const Result<> started = start_sidecar(); !started) {
        parts_.diagnostics.write_line("sidecar restart failed: " + started.error());
    }
}

void SidecarSupervisor::shutdown() {
    // The flag must be set before the gate is passed; set later, a waiting restart could take the
    // gate in between and start a sidecar after the kill.
    state_.shutdown.with([](bool& flag) { flag = true; });
    restart_waits_.request_stop();
    {
        // A start under way finishes storing its child first, so the kill below finds it.
        const std::lock_guard gate(launch_gate_);
    }
    state_.endpoint.with([](std::optional<SidecarEndpoint>& endpoint) { endpoint.reset(); });
    state_.child.with([](std::shared_ptr<ChildProcess>& child) {
        if (!child) {
            return;
        }
        // The slot is emptied before the kill, so a second shutdown, such as the destructor's
        // after an explicit one, finds no child and returns.
        const std::shared_ptr<ChildProcess> taken = std::move(child);
        // If the tree cannot be ended, at least the process itself is told to stop.
        if (!taken->kill_tree()) {
            taken->kill();
        }
    });
}

void SidecarSupervisor::start_task(const char* what, std::function<void()> body) {
    // An exception leaving a thread's function would end the program, so standard exceptions
    // become a diagnostic line. The pointer in what is kept for the task's lifetime, so pass a
    // string literal.
    auto guarded = [this, what, body = std::move(body)] {
        try {
            body();
        } catch (const std::exception& error) {
            parts_.diagnostics.write_line(std::string(what) + " failed: " + error.what());
        }
    };
    try {
        tasks_.start(std::move(guarded));
    } catch (const std::system_error& error) {
        stop_program(std::string("failed to start the ") + what + ": " + error.what());
    }
}

void SidecarSupervisor::emit_to_all_pages(std::string_view event, const nlohmann::json& payload) {
    // An exception let through here would end the pump's work, and in the termination handling it
    // would skip the restart.
    try {
        parts_.events.emit_all(event, payload);
    } catch (const std::exception&) {
        // A failed emit is ignored.
    }
}

} // namespace quillarby::desktop::sidecar
