#pragma once
// Records one take at a time into a new WAV file in the takes folder, on its own thread, with its
// live level and peaks; capture ends by itself at the take's maximum length.

#include "record/audio_input.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

struct RecordingStatus {
    bool active = false;
    double duration = 0.0;
    double level = 0.0;
    bool max_reached = false;
    /// Seconds since 1970 when the take started; 0 when idle.
    double started_at = 0.0;
    std::vector<double> peaks;
};

struct FinishedTake {
    std::filesystem::path path;
    std::vector<double> peaks;
    double duration = 0.0;
};

class TakeRecorder {
public:
    using InputFactory = std::function<std::variant<std::unique_ptr<AudioInput>, std::string>()>;

    TakeRecorder(std::filesystem::path folder, InputFactory open_input);
    ~TakeRecorder();
    TakeRecorder(const TakeRecorder&) = delete;
    TakeRecorder& operator=(const TakeRecorder&) = delete;

    enum class StartRefusal { Busy, InputFailed, WriteFailed };
    struct StartError {
        StartRefusal refusal;
        std::string message;
    };
    /// Starts a take of at most `max_seconds`; the last kept take is removed.
    std::optional<StartError> start(double max_seconds);
    RecordingStatus status() const;
    /// Ends the take and keeps its file; none when no take runs.
    std::optional<FinishedTake> stop();
    /// Ends the take and removes its file; false when no take runs.
    bool cancel();
    /// True for a file this recorder wrote and still keeps.
    bool is_take(const std::filesystem::path& path) const;

private:
    void capture(std::unique_ptr<AudioInput> input, double max_seconds);
    void join();

    std::filesystem::path folder_;
    InputFactory open_input_;
    /// Held by start, stop and cancel, so only one of them joins the capture thread.
    std::mutex control_;
    mutable std::mutex mutex_;
    RecordingStatus status_;
    std::filesystem::path current_;
    std::set<std::filesystem::path> takes_;
    std::atomic<bool> stopping_{false};
    std::string write_error_;
    std::thread thread_;
};

} // namespace quillarby::sidecar
