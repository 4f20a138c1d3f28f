#pragma once
// UCS classification jobs: one at a time, over the sounds of the chosen databases that have no
// UCS category yet. A job writes each sound's category as soon as it is found, so a cancelled or
// interrupted job keeps what it saved. Pause takes effect after the current sound. Job records
// are kept in the store and found again after a restart.

#include "ucs/ucs_matcher.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

class SoundLibrary;

struct UcsJobError {
    std::int64_t asset_id = 0;
    std::string name;
    std::string message;
};

struct UcsJobRecord {
    std::string id;
    /// "queued", "running", "pausing", "paused", "cancelling", "cancelled", "completed", "failed".
    std::string status = "queued";
    std::string mode;
    std::int64_t total = 0;
    std::int64_t processed = 0;
    std::int64_t classified = 0;
    std::int64_t skipped = 0;
    std::int64_t failed = 0;
    std::string message;
    /// The first few failures.
    std::vector<UcsJobError> errors;
    std::vector<std::int64_t> database_ids;
    std::vector<std::string> database_names;

    bool finished() const;
    nlohmann::json to_json() const;
};

enum class UcsJobAction { Pause, Resume, Cancel };

/// Why a job could not be started, or a control not applied, as text.
struct UcsJobRefusal {
    enum class Kind { AlreadyActive, UnknownDatabase, NeedsLlm, NotRunning };
    Kind kind;
    std::string message;
};

class UcsJobs {
public:
    struct Options {
        /// A wait before each sound (tests slow jobs down to watch them).
        std::chrono::milliseconds pace{0};
        /// Test switch: each sound waits for a step granted through `grant_steps`, so tests
        /// decide how far a job gets.
        bool stepped = false;
    };

    UcsJobs(std::shared_ptr<SoundLibrary> library, Options options);
    /// Stops a running job after its current sound and waits for it.
    ~UcsJobs();
    UcsJobs(const UcsJobs&) = delete;
    UcsJobs& operator=(const UcsJobs&) = delete;

    /// Starts a job over the databases in `mode` ("local" or "hybrid").
    std::variant<UcsJobRecord, UcsJobRefusal> start(const std::vector<std::int64_t>& database_ids,
                                                    const std::string& mode);
    std::optional<UcsJobRecord> find(const std::string& id) const;
    /// The job that is not finished, if any.
    std::optional<UcsJobRecord> active() const;
    /// Nothing when there is no such job.
    std::optional<std::variant<UcsJobRecord, UcsJobRefusal>> control(const std::string& id,
                                                                     UcsJobAction action);
    /// Lets stepped jobs classify `count` more sounds.
    void grant_steps(std::uint64_t count);
    /// Waits until no job runs (tests).
    void wait_until_idle();

private:
    struct Pending {
        std::int64_t asset_id;
        std::string file_name;
        SoundTexts texts;
    };
    void run(const std::stop_token& stop, std::string id, std::vector<Pending> sounds);
    /// Waits for the pace or a control; answers false when the job is to stop.
    bool wait_turn(std::unique_lock<std::mutex>& lock, const std::stop_token& stop,
                   UcsJobRecord& job);
    UcsJobRecord* find_locked(const std::string& id);
    /// Writes the record to the store; a failure is reported on standard error, never thrown.
    void persist(const UcsJobRecord& job) noexcept;
    /// Classifies one sound and saves the result; the outcome is counted into `job`.
    void classify(const Pending& sound, const std::string& mode, UcsJobRecord& job);

    std::shared_ptr<SoundLibrary> library_;
    Options options_;
    UcsMatcher matcher_;
    std::string id_prefix_;
    std::uint64_t next_id_ = 1;

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    /// Newest last; finished jobs beyond a limit are forgotten.
    std::deque<UcsJobRecord> jobs_;
    bool running_ = false;
    /// Steps granted to stepped jobs and not yet taken.
    std::uint64_t steps_ = 0;
    std::jthread worker_;
};

} // namespace quillarby::sidecar
