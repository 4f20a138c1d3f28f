#pragma once
// The import jobs of this sidecar: folders (or single files) given by a page are indexed into a
// sound database one job after the other on a worker thread, with pause, resume and cancel
// between two files. Every file is written with its peaks as soon as it is read, and jobs are
// kept in the store, so a sidecar stopped mid-import keeps what it indexed and takes the job up
// again at its next start (files already read are found unchanged and not read again).

#include "scan/import_roots.h"
#include "scan/scan_job.h"
#include "similar/descriptor_analysis.h"
#include "sound/sound_library.h"
#include "store/migrations.h"
#include "store/store.h"
#include "ws/stream.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

std::span<const Migration> scan_job_migrations();

struct ScanRefusal {
    enum class Kind { NotFound, Invalid, Conflict };
    Kind kind;
    std::string message;
};

template <class T> using ScanAnswer = std::variant<T, ScanRefusal>;

class ScanJobs {
public:
    struct Options {
        /// New jobs are import-pipeline jobs (listed by the import job list).
        bool pipeline = false;
        /// Test switch: each file is followed by this pause.
        std::chrono::milliseconds file_delay{0};
        /// Runs the audio analysis of every completed import (none without it).
        std::shared_ptr<DescriptorAnalysis> analysis;
        /// Test switch: each entry an import walks (a file or a folder) waits for a step
        /// granted through `grant_steps`, so tests decide how far an import gets.
        bool stepped = false;
    };

    /// Jobs the store still has running are taken up again. Every folder or file a job imports
    /// becomes a source of its database (`library`'s folders).
    ScanJobs(Store& store, std::shared_ptr<SoundLibrary> library, Options options);
    /// Stops the current job between two files (it stays resumable) and waits for it.
    ~ScanJobs();
    ScanJobs(const ScanJobs&) = delete;
    ScanJobs& operator=(const ScanJobs&) = delete;

    /// Starts an import, or answers the job an earlier request with the same id started.
    ScanAnswer<ScanJob> start(const std::vector<std::string>& roots, std::int64_t database_id,
                              const std::string& request_id);
    std::optional<ScanJob> job(std::int64_t id) const;
    /// "pause", "resume" or "cancel".
    ScanAnswer<ScanJob> control(std::int64_t id, const std::string& action);
    /// Lets stepped imports walk `count` more entries.
    void grant_steps(std::uint64_t count);
    /// Reads the failed files of a finished job again.
    ScanAnswer<ScanJob> retry(std::int64_t id);

    /// The import-pipeline jobs, newest first, and the revision of the list.
    std::pair<std::vector<ScanJob>, std::int64_t> pipeline_jobs() const;
    bool pipeline() const { return options_.pipeline; }
    /// The audio analysis that follows the imports, if any.
    const std::shared_ptr<DescriptorAnalysis>& analysis() const { return options_.analysis; }

    /// Sends the stream what runs now (`scan.started` and its progress), or `scan.idle`, and
    /// every later event.
    void attach(std::shared_ptr<StreamChannel> channel);

private:
    void load();
    /// Records the folders of every known job as sources of its database, on the first start
    /// with sources only (the imports before them recorded none).
    void record_sources();
    void work(const std::stop_token& stop);
    void run(std::int64_t id, const std::stop_token& stop);
    void run_root(std::int64_t id, std::size_t root_number, const std::stop_token& stop);
    /// Between two roots, or before an `entry` of a root's walk (which takes a step when the
    /// jobs are stepped): waits while paused; true when the job is to stop. Before it waits it
    /// calls `store_read_files` (when given), so that the files read so far are in the index.
    bool hold(std::int64_t id, const std::stop_token& stop, bool entry,
              const std::function<void()>& store_read_files = {});
    void finish(ScanJob& job, std::string status);
    void changed(ScanJob& job);
    void persist(const ScanJob& job);
    void broadcast(const nlohmann::json& frame);
    ScanJob& at(std::int64_t id) { return jobs_.at(id); }

    Store& store_;
    std::shared_ptr<SoundLibrary> library_;
    Options options_;

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::map<std::int64_t, ScanJob> jobs_;
    std::deque<std::int64_t> queue_;
    std::int64_t list_revision_ = 0;
    /// Steps granted to stepped imports and not yet taken.
    std::uint64_t steps_ = 0;
    std::vector<std::shared_ptr<StreamChannel>> channels_;
    std::chrono::steady_clock::time_point last_progress_{};
    /// The job the worker runs now (0: none).
    std::int64_t current_ = 0;
    std::jthread worker_;
};

} // namespace quillarby::sidecar
