#pragma once
// Import jobs of learning files. A job is "staged" when it starts, "matching" while its choices
// are compared with the sound index (a few at a time, so it shows progress and can be
// cancelled), then "ready" with a report; "failed" when the file is no learning data,
// "cancelled", or "committed" once merged into the profile. Jobs live in memory.

#include "personalization/learning_file.h"
#include "personalization/sound_matching.h"
#include "settings/personalization_store.h"
#include "store/store.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace quillarby::sidecar {

/// The largest learning file an import takes.
inline constexpr std::size_t kMaxLearningFileBytes = 16u * 1024u * 1024u;
/// Imports that run at once (each on a thread of its own, holding its file); one more is refused
/// as busy.
inline constexpr std::size_t kMaxRunningLearningImports = 4;

class LearningImports {
public:
    /// Every `step`, `choices_per_step` choices are matched.
    LearningImports(Store& store, std::shared_ptr<PersonalizationStore> learning,
                    std::chrono::milliseconds step, std::size_t choices_per_step);
    ~LearningImports();
    LearningImports(const LearningImports&) = delete;
    LearningImports& operator=(const LearningImports&) = delete;

    /// Starts a job over the file's bytes; answers the job.
    nlohmann::json start(std::string bytes, std::string name);
    /// Throws ApiError 404 for an unknown job.
    nlohmann::json get(const std::string& job_id);
    /// Merges a ready job; ApiError 404 unknown, 409 when it is not ready. Answers
    /// {personalization, job}.
    nlohmann::json commit(const std::string& job_id);
    /// Stops a job that is not over; answers the job.
    nlohmann::json cancel(const std::string& job_id);

private:
    struct Job;
    std::shared_ptr<Job> find(const std::string& job_id);
    void run(const std::shared_ptr<Job>& job, std::stop_token stop);
    nlohmann::json describe(const Job& job) const;
    void forget_old_jobs();

    Store& store_;
    const std::shared_ptr<PersonalizationStore> learning_;
    const std::chrono::milliseconds step_;
    const std::size_t choices_per_step_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
    struct Worker {
        std::string job_id;
        std::shared_ptr<std::atomic<bool>> finished;
        std::jthread thread;
    };
    std::vector<Worker> workers_;
};

} // namespace quillarby::sidecar
