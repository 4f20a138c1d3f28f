#pragma once
// Fakes for the supervisor tests: folders, events, diagnostics, clock and sleeper under the
// test's control, and helpers to watch the scripted sidecar's processes.

#include "../fakes.h"
#include "event_emitter.h"
#include "sidecar/clock.h"
#include "sidecar/diagnostics.h"
#include "sidecar/sidecar_host.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillarby::desktop::sidecar::testing {

/// How long a test waits for a real process before it fails (never reached when all is well).
inline constexpr std::chrono::seconds process_deadline{30};

/// Waits on `condition` under `mutex`, up to the process deadline.
bool wait_until(std::mutex& mutex, std::condition_variable& changed,
                const std::function<bool()>& condition);

class FakeHost final : public SidecarHost {
public:
    std::filesystem::path executable;
    std::filesystem::path app_dir;
    std::filesystem::path resources;
    std::filesystem::path local_data;
    std::optional<std::string> resource_error;
    std::optional<std::string> local_data_error;
    std::uint32_t pid = 4242;

    Result<std::filesystem::path> desktop_executable() const override { return executable; }
    std::filesystem::path app_data_dir() const override { return app_dir; }
    Result<std::filesystem::path> resource_dir() const override {
        if (resource_error)
            return failure(*resource_error);
        return resources;
    }
    Result<std::filesystem::path> local_data_dir() const override {
        if (local_data_error)
            return failure(*local_data_error);
        return local_data;
    }
    std::uint32_t process_id() const override { return pid; }
};

class RecordingEmitter final : public EventEmitter {
public:
    void emit_all(std::string_view event, const nlohmann::json& payload) override;
    void emit_to(std::string_view label, std::string_view event,
                 const nlohmann::json& payload) override;
    /// Waits until `event` was emitted at least `count` times; false at the deadline.
    bool wait_for(std::string_view event, std::size_t count);
    std::size_t count(std::string_view event);
    std::vector<nlohmann::json> payloads(std::string_view event);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, nlohmann::json>> emitted_;
};

class RecordingDiagnostics final : public DiagnosticSink {
public:
    void write_line(std::string_view line) override;
    bool wait_for_line(std::string_view line);
    std::vector<std::string> lines();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

class FakeClock final : public MonotonicClock {
public:
    std::chrono::steady_clock::time_point now() const override;
    void advance(std::chrono::milliseconds step);

private:
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1000)};
};

/// Records every wait and returns at once, or, while held, only once released.
class FakeSleeper final : public Sleeper {
public:
    void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override;
    void hold();
    void release();
    bool wait_for_sleeps(std::size_t count);
    std::vector<std::chrono::milliseconds> sleeps();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    std::vector<std::chrono::milliseconds> sleeps_;
};

using desktop::testing::TempDir;

/// True while the process runs (a zombie counts as ended).
bool process_alive(pid_t pid);

using desktop::testing::read_text;

} // namespace quillarby::desktop::sidecar::testing
