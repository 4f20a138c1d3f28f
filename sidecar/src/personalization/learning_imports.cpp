/*
 * Takes the bytes of a learning file through matching and merging, with one worker thread per job.
 * start() files a Job in jobs_ and launches run(), which parses the bytes, matches the choices in
 * batches and leaves the matches on the Job as "ready". Callers poll with get(), and commit() then
 * hands the matched choices to the personalization store. mutex_ guards jobs_ and the Jobs both
 * sides share. It is released while choices are matched or merged, so run() checks the job's state
 * again before it writes a result.
 */
#include "personalization/learning_imports.h"

#include "http/response.h"
#include "security/token.h"

#include <algorithm>
#include <condition_variable>
#include <variant>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// Finished jobs kept for their callers; older ones are forgotten.
constexpr std::size_t kKeptLearningImports = 32;
/// An import of the profile's own export keeps its weights; another is merged at this share.
constexpr double kForeignWeight = 0.5;

// Waits `step`, or less when the job is asked to stop.
void pause(std::stop_token stop, std::chrono::milliseconds step) {
    // The mutex is local and the predicate is always false, so only the elapsed time or a stop
    // request ends the wait; a spurious wakeup does not.
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, step, [] { return false; });
}

// "ready" counts as over because its worker has nothing left to do, although the job can still be
// committed or cancelled. "committing" does not, so forget_old_jobs() never drops a job in the
// middle of its merge.
bool is_over(std::string_view state) {
    return state == "ready" || state == "failed" || state == "cancelled" || state == "committed";
}

} // namespace

// Shared by the worker and the callers, so its fields are read and written under mutex_ once the
// worker runs. When the job is ready, matches[i] belongs to file.choices[i]; commit() pairs them
// by index.
struct LearningImports::Job {
    std::string id;
    std::string name;
    std::uint64_t sequence = 0;
    std::string bytes;
    std::string state = "staged";
    std::string error;
    std::size_t done = 0;
    std::size_t total = 0;
    LearningFile file;
    std::string key;
    bool restore = false;
    bool already = false;
    std::vector<ChoiceMatch> matches;
};

LearningImports::LearningImports(Store& store, std::shared_ptr<PersonalizationStore> learning,
                                 std::chrono::milliseconds step, std::size_t choices_per_step)
    : store_(store), learning_(std::move(learning)), step_(step),
      choices_per_step_(std::max<std::size_t>(1, choices_per_step)) {}

LearningImports::~LearningImports() {
    // All workers are asked to stop before the first join, so their pauses end together instead of
    // one after another. mutex_ is not held here: a worker may need it to reach its end, and
    // joining it then would deadlock.
    for (auto& worker : workers_)
        worker.thread.request_stop();
    workers_.clear(); // joins
}

json LearningImports::start(std::string bytes, std::string name) {
    {
        // Workers that have ended are joined here; the others are joined when this object ends.
        std::lock_guard lock(mutex_);
        // Erasing an entry joins its thread while mutex_ is held. That cannot deadlock, because
        // `finished` is set as the thread's last step, after its last use of the mutex.
        std::erase_if(workers_, [](const Worker& worker) { return worker.finished->load(); });
        if (workers_.size() >= kMaxRunningLearningImports) {
            throw ApiError(http::status::conflict, "busy",
                           "Other learning imports are still running; try again shortly.");
        }
    }
    auto job = std::make_shared<Job>();
    job->id = "learn-" + generate_token().substr(0, 20);
    job->name = std::move(name);
    job->bytes = std::move(bytes);
    // Held until the return, so the new worker blocks at its first lock in run() and the answer
    // describes the job as still "staged".
    std::lock_guard lock(mutex_);
    static std::uint64_t sequence = 0;
    // The ids are random, so the order of jobs_ says nothing about age; this number does, for
    // forget_old_jobs().
    job->sequence = ++sequence;
    jobs_[job->id] = job;
    forget_old_jobs();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(
        {job->id, finished, std::jthread([this, job, finished](std::stop_token stop) {
             try {
                 run(job, stop);
             } catch (const std::exception&) {
                 // If run() threw while holding mutex_, unwinding has already released it, so it
                 // can be taken again here.
                 std::lock_guard failed(mutex_);
                 job->state = "failed";
                 job->error = "The learning data could not be matched.";
             }
             finished->store(true);
         })});
    return describe(*job);
}

// Called with mutex_ held. Drops the lowest sequence numbers among the jobs that are over: with 33
// of them, only i = 0 satisfies i + 32 < 33, so one goes. A worker or a commit() still holding the
// shared_ptr keeps its Job alive.
void LearningImports::forget_old_jobs() {
    std::vector<std::shared_ptr<Job>> finished;
    for (const auto& [id, job] : jobs_)
        if (is_over(job->state))
            finished.push_back(job);
    if (finished.size() <= kKeptLearningImports)
        return;
    std::sort(finished.begin(), finished.end(),
              [](const auto& a, const auto& b) { return a->sequence < b->sequence; });
    for (std::size_t i = 0; i + kKeptLearningImports < finished.size(); ++i)
        jobs_.erase(finished[i]->id);
}

void LearningImports::run(const std::shared_ptr<Job>& job, std::stop_token stop) {
    std::string bytes;
    {
        std::lock_guard lock(mutex_);
        // Moved out so that parsing needs no lock and the job does not hold the file's bytes any
        // longer.
        bytes = std::move(job->bytes);
        job->bytes.clear();
    }
    pause(stop, step_);
    if (stop.stop_requested())
        return;
    auto parsed = parse_learning_file(bytes);
    std::unique_lock lock(mutex_);
    // The job may have been cancelled during the pause or the parsing; a cancelled job must not go
    // back to "matching".
    if (job->state != "staged")
        return;
    if (auto* reason = std::get_if<std::string>(&parsed)) {
        job->state = "failed";
        job->error = *reason;
        return;
    }
    job->file = std::move(std::get<LearningFile>(parsed));
    job->key = learning_file_key(job->file, bytes);
    job->total = job->file.choices.size();
    job->state = "matching";
    // Copies, because the matching below runs without mutex_.
    const auto choices = job->file.choices;
    const auto key = job->key;
    const auto profile = job->file.profile_id;
    lock.unlock();

    const bool already = learning_->imported_before(key);
    // An empty profile id never counts as the profile's own export, so such a file is merged at
    // the reduced share.
    const bool restore = !profile.empty() && profile == learning_->profile_id();
    std::vector<ChoiceMatch> matches;
    matches.reserve(choices.size());
    // With 10 choices and 4 per step the batches are 0-3, 4-7 and 8-9, and `done` goes 4, 8, 10.
    // The store is held for one batch at a time, and mutex_ is taken only after it is released. A
    // file without choices skips the loop and becomes ready at once.
    for (std::size_t first = 0; first < choices.size(); first += choices_per_step_) {
        const std::size_t last = std::min(choices.size(), first + choices_per_step_);
        store_.with([&](Database& db) {
            for (std::size_t i = first; i < last; ++i)
                matches.push_back(match_choice(db, choices[i]));
        });
        lock.lock();
        if (stop.stop_requested() || job->state != "matching")
            return;
        job->done = last;
        lock.unlock();
        pause(stop, step_);
    }
    lock.lock();
    // A cancel can still arrive during the pause after the last batch.
    if (job->state != "matching")
        return;
    job->matches = std::move(matches);
    job->already = already;
    job->restore = restore;
    job->state = "ready";
}

// Callers hold mutex_. The report appears only for "ready" and "committed"; while a merge is
// running the answer has none.
json LearningImports::describe(const Job& job) const {
    json answer = {{"jobId", job.id},
                   {"name", job.name},
                   {"state", job.state},
                   {"progress", {{"done", job.done}, {"total", job.total}}}};
    if (!job.error.empty())
        answer["error"] = job.error;
    if (job.state == "ready" || job.state == "committed") {
        // Indexed by the value of MatchKind, so the size must grow with that enum.
        std::array<std::size_t, 5> counts{};
        for (const auto& match : job.matches)
            ++counts[static_cast<std::size_t>(match.kind)];
        answer["report"] = {
            {"matched",
             {{"path", counts[static_cast<std::size_t>(MatchKind::Path)]},
              {"identity", counts[static_cast<std::size_t>(MatchKind::Identity)]},
              {"nearDuplicate", counts[static_cast<std::size_t>(MatchKind::NearDuplicate)]}}},
            {"tasteOnly", counts[static_cast<std::size_t>(MatchKind::TasteOnly)]},
            {"unmatched", counts[static_cast<std::size_t>(MatchKind::Unmatched)]},
            {"layouts", job.file.layouts.size()},
            {"restore", job.restore},
            {"alreadyImported", job.already}};
    }
    return answer;
}

// Callers hold mutex_. The returned pointer stays valid after the lock is released, even if the
// job is forgotten.
std::shared_ptr<LearningImports::Job> LearningImports::find(const std::string& job_id) {
    const auto found = jobs_.find(job_id);
    if (found == jobs_.end())
        throw ApiError(http::status::not_found, "import_not_found", "No such import.");
    return found->second;
}

json LearningImports::get(const std::string& job_id) {
    std::lock_guard lock(mutex_);
    return describe(*find(job_id));
}

json LearningImports::cancel(const std::string& job_id) {
    std::lock_guard lock(mutex_);
    const auto job = find(job_id);
    // "committing" is left out: a merge under way is not interrupted, and the answer shows the
    // state unchanged.
    if (job->state == "staged" || job->state == "matching" || job->state == "ready")
        job->state = "cancelled";
    // Its worker ends now rather than after its pause, giving its place to another import.
    for (auto& worker : workers_)
        if (worker.job_id == job_id)
            worker.thread.request_stop();
    return describe(*job);
}

json LearningImports::commit(const std::string& job_id) {
    std::vector<KeptChoice> kept;
    std::vector<json> layouts;
    std::string key;
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        job = find(job_id);
        if (job->state != "ready")
            throw ApiError(http::status::conflict, "import_not_ready",
                           job->state == "committed" ? "This import was already merged."
                                                     : "The import has no report to confirm.");
        // Claims the job before the lock is released: a second commit() now gets the conflict
        // error, and cancel() leaves the state alone.
        job->state = "committing";
        // A choice of weight 0.8 stays 0.8 when the profile restores its own export and becomes
        // 0.4 when the file comes from another profile.
        const double share = job->restore ? 1.0 : kForeignWeight;
        for (std::size_t i = 0; i < job->matches.size(); ++i) {
            const auto& match = job->matches[i];
            const auto& choice = job->file.choices[i];
            if (match.kind == MatchKind::Unmatched)
                continue;
            // A taste-only choice is kept with an empty path, so its tags still count; unmatched
            // ones were skipped above.
            kept.push_back({match.kind == MatchKind::TasteOnly ? std::string() : match.path,
                            choice.name, choice.size, choice.weight * share, choice.tags});
        }
        layouts = job->file.layouts;
        key = job->key;
    }
    json personalization;
    try {
        // Runs without mutex_, so get() and the other jobs are not held up by the merge.
        personalization = learning_->commit_import(key, kept, layouts);
    } catch (...) {
        std::lock_guard lock(mutex_);
        // The job's file and matches were only copied from, so the same commit can be tried again.
        job->state = "ready";
        throw;
    }
    std::lock_guard lock(mutex_);
    job->state = "committed";
    return {{"personalization", std::move(personalization)}, {"job", describe(*job)}};
}

} // namespace quillarby::sidecar
