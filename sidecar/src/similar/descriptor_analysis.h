#pragma once
// The import's audio analysis: after every import (and after the library folders are indexed at
// start) a background run computes the "find similar" descriptors of every sound that has none
// or an outdated one, one file after the other on a thread of its own, with pause, resume and
// cancel between two files. Pages follow a run as the analysis job of the import: its status
// carries the import's job id, the count done and the file being read. A search that needs the
// descriptors of some databases puts their sounds first and waits for them.

#include "sound/library_folders.h"
#include "store/store.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillarby::sidecar {

class DescriptorAnalysis {
public:
    struct Options {
        /// Test switch: each file is followed by this pause.
        std::chrono::milliseconds file_delay{0};
    };

    /// Reads only files inside the sound folders of `folders`.
    DescriptorAnalysis(Store& store, std::shared_ptr<const LibraryFolders> folders,
                       Options options);
    /// Stops the run between two files and waits for it.
    ~DescriptorAnalysis();
    DescriptorAnalysis(const DescriptorAnalysis&) = delete;
    DescriptorAnalysis& operator=(const DescriptorAnalysis&) = delete;

    struct Failure {
        std::string path;
        std::string reason;
    };

    /// Queues a run for `job_id` (an import's job id); a job id already known is not run again.
    /// `earlier` are failures of the work before it (files its indexing could not read), which
    /// the run reports with its own.
    void request(const std::string& job_id, std::vector<Failure> earlier = {});

    /// Working: a run is queued or running; Paused: the run under way is paused (or pausing),
    /// so nothing moves until it is resumed; Idle: nothing is under way; Released: the sidecar
    /// is stopping and nobody is to wait any more.
    enum class Activity { Working, Paused, Idle, Released };
    /// Puts the sounds of these databases (every database: none given) first in the run under
    /// way and in the runs queued after it.
    Activity put_first(const std::optional<std::vector<std::int64_t>>& database_ids);
    /// Waits until a batch of descriptors is stored, the work pauses or ends, or `until`.
    Activity wait_for_progress(std::chrono::steady_clock::time_point until);
    /// Ends every wait at once, and every later one (the sidecar is stopping).
    void release_waiters();

    /// The run of `job_id`, or the latest run without one, as the analysis status shows it;
    /// null when there is none.
    nlohmann::json status(const std::optional<std::string>& job_id) const;
    /// "pause", "resume" or "cancel" of the run of `job_id` (the latest without one). False when
    /// there is no such run.
    bool control(const std::optional<std::string>& job_id, const std::string& action);

    /// Waits until no run is queued or running (tests, benchmarks).
    void wait_until_idle();

private:
    struct Run {
        std::string job_id;
        /// "queued", "running", "completed", "failed", "cancelled".
        std::string state = "queued";
        std::size_t current = 0;
        std::size_t total = 0;
        std::string file;
        std::string error;
        std::vector<Failure> failures;
        bool pause_requested = false;
        /// Stopped between two files by a pause.
        bool paused = false;
        bool cancel_requested = false;
    };

    void work(const std::stop_token& stop);
    void run(std::size_t index, const std::stop_token& stop);
    /// Between two files: stores what is pending and waits while paused; true when the run
    /// is to stop.
    bool hold(std::size_t index, const std::stop_token& stop,
              const std::function<void()>& store_pending);
    const Run* find(const std::optional<std::string>& job_id) const;
    static nlohmann::json status_json(const Run& run);
    Activity activity() const;
    /// A batch was stored, or the work paused or ended: waiting searches look again.
    void note_progress();

    Store& store_;
    std::shared_ptr<const LibraryFolders> folders_;
    Options options_;

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable_any idle_;
    std::condition_variable_any progress_;
    std::uint64_t progress_count_ = 0;
    bool released_ = false;
    /// The databases whose sounds go first (none: no order), changed with their generation.
    std::optional<std::vector<std::int64_t>> first_;
    std::uint64_t first_generation_ = 0;
    /// Oldest first; at most kRunsKept.
    std::deque<Run> runs_;
    std::deque<std::string> queue_;
    bool working_ = false;
    std::jthread worker_;
};

} // namespace quillarby::sidecar
