/*
 * Runs queued descriptor jobs one at a time on a single worker thread, while other threads steer
 * and watch them through state guarded by one mutex. request adds a run, work takes it from the
 * queue, and run analyses the pending sounds and stores them in batches, calling hold before each
 * sound to act on pause, cancel or stop. put_first changes the wanted order and raises a
 * generation number that the run notices at its next sound. Database work and file reading happen
 * with the mutex released, so status and control need not wait for them.
 */
#include "similar/descriptor_analysis.h"

#include "similar/descriptor_store.h"

#include <algorithm>
#include <chrono>
#include <variant>

namespace quillarby::sidecar {

using nlohmann::json;

namespace {

/// Runs listed by the status; older ones are history nobody asks for.
constexpr std::size_t kRunsKept = 100;

/// A batch of descriptors is stored when it holds this many sounds or is this old.
constexpr std::size_t kBatchSounds = 64;
constexpr auto kBatchTime = std::chrono::milliseconds(500);

bool finished(const std::string& state) {
    return state == "completed" || state == "failed" || state == "cancelled";
}

/// Moves the sounds of `database_ids` (in their order) before the others from `from` on;
/// answers where they end. No databases given: no order, nothing first.
std::size_t put_first_in(std::vector<PendingDescriptor>& pending, std::size_t from,
                         const std::optional<std::vector<std::int64_t>>& database_ids) {
    const auto rest = pending.begin() + static_cast<std::ptrdiff_t>(from);
    if (!database_ids) {
        return from;
    }
    // The partition is stable, so both groups keep their id order. With database 2 wanted and from
    // 0, sounds of databases 1, 2, 1, 2 become 2, 2, 1, 1 and the answer is 2.
    const auto split = std::stable_partition(rest, pending.end(), [&](const auto& sound) {
        return std::find(database_ids->begin(), database_ids->end(), sound.database_id) !=
               database_ids->end();
    });
    return static_cast<std::size_t>(split - pending.begin());
}

} // namespace

DescriptorAnalysis::DescriptorAnalysis(Store& store, std::shared_ptr<const LibraryFolders> folders,
                                       Options options)
    : store_(store), folders_(std::move(folders)), options_(options) {
    // Started last, when the other members the thread uses have been initialised.
    worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
}

DescriptorAnalysis::~DescriptorAnalysis() {
    // The waits in work and hold take the stop token, so this request ends them. A sound being
    // read is finished and its batch stored before the join returns.
    worker_.request_stop();
    {
        std::lock_guard lock(mutex_);
        wake_.notify_all();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

void DescriptorAnalysis::request(const std::string& job_id, std::vector<Failure> earlier) {
    std::lock_guard lock(mutex_);
    // A job id is known as long as its run is still listed; once work has trimmed the run away,
    // the same id would be queued again.
    if (std::any_of(runs_.begin(), runs_.end(),
                    [&](const Run& run) { return run.job_id == job_id; })) {
        return;
    }
    Run run;
    run.job_id = job_id;
    run.failures = std::move(earlier);
    runs_.push_back(std::move(run));
    queue_.push_back(job_id);
    wake_.notify_all();
}

// The caller must hold mutex_. Released outranks the other answers. A pause asked of a run still
// in the queue does not count as Paused yet; it takes effect when that run reaches its first
// sound.
DescriptorAnalysis::Activity DescriptorAnalysis::activity() const {
    if (released_) {
        return Activity::Released;
    }
    const bool paused = std::any_of(runs_.begin(), runs_.end(), [](const Run& run) {
        return run.state == "running" && (run.paused || run.pause_requested);
    });
    if (paused) {
        return Activity::Paused;
    }
    return working_ || !queue_.empty() ? Activity::Working : Activity::Idle;
}

DescriptorAnalysis::Activity
DescriptorAnalysis::put_first(const std::optional<std::vector<std::int64_t>>& database_ids) {
    std::lock_guard lock(mutex_);
    // Asking again for the same databases leaves the generation alone, so a search that repeats
    // its request does not make the run read its pending list anew.
    if (first_ != database_ids) {
        first_ = database_ids;
        ++first_generation_;
    }
    return activity();
}

DescriptorAnalysis::Activity
DescriptorAnalysis::wait_for_progress(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    // Compared by count and not by a flag, so several waiters can notice the same batch without
    // one of them using up the signal.
    const std::uint64_t seen = progress_count_;
    progress_.wait_until(
        lock, until, [&] { return progress_count_ != seen || activity() != Activity::Working; });
    return activity();
}

void DescriptorAnalysis::release_waiters() {
    std::lock_guard lock(mutex_);
    released_ = true;
    progress_.notify_all();
}

// The caller must hold mutex_, otherwise a waiter could check the count just before it changes and
// miss the wake-up.
void DescriptorAnalysis::note_progress() {
    ++progress_count_;
    progress_.notify_all();
}

// The caller must hold mutex_ for as long as it uses the pointer, because the worker may drop
// finished runs.
const DescriptorAnalysis::Run*
DescriptorAnalysis::find(const std::optional<std::string>& job_id) const {
    if (!job_id) {
        return runs_.empty() ? nullptr : &runs_.back();
    }
    const auto it = std::find_if(runs_.begin(), runs_.end(),
                                 [&](const Run& run) { return run.job_id == *job_id; });
    return it == runs_.end() ? nullptr : &*it;
}

json DescriptorAnalysis::status(const std::optional<std::string>& job_id) const {
    std::lock_guard lock(mutex_);
    const Run* run = find(job_id);
    return run == nullptr ? json(nullptr) : status_json(*run);
}

json DescriptorAnalysis::status_json(const Run& run) {
    json failures = json::array();
    for (const auto& failure : run.failures) {
        failures.push_back({{"file", std::filesystem::path(failure.path).filename().string()},
                            {"path", failure.path},
                            {"reason", failure.reason}});
    }
    return {{"job_id", run.job_id},
            {"running", !finished(run.state)},
            {"state", run.state},
            {"stage", "dsp"},
            {"phase", "audio-analysis"},
            {"current", run.current},
            {"total", run.total},
            {"file", run.file},
            {"message", run.state == "queued" ? "Waiting for the audio analysis." : ""},
            {"error", run.error.empty() ? json(nullptr) : json(run.error)},
            {"failures", std::move(failures)},
            {"cancel_requested", run.cancel_requested},
            {"paused", run.paused}};
}

bool DescriptorAnalysis::control(const std::optional<std::string>& job_id,
                                 const std::string& action) {
    std::lock_guard lock(mutex_);
    Run* run = const_cast<Run*>(find(job_id));
    if (run == nullptr) {
        return false;
    }
    // A finished run was found, so the answer is true, but no action changes it any more.
    if (finished(run->state)) {
        return true;
    }
    if (action == "pause") {
        // Cancel outranks pause: once a cancel is asked for, a later pause is ignored and cannot
        // keep the run from ending.
        run->pause_requested = !run->cancel_requested;
    } else if (action == "resume") {
        run->pause_requested = false;
    } else if (run->state == "queued") { // cancel
        // A queued run ends right here and leaves the queue, so the worker never picks it up. A
        // running one only gets a flag, which hold reads before the next sound.
        run->state = "cancelled";
        std::erase(queue_, run->job_id);
    } else {
        run->cancel_requested = true;
        run->pause_requested = false;
    }
    wake_.notify_all();
    return true;
}

void DescriptorAnalysis::wait_until_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty() && !working_; });
}

void DescriptorAnalysis::work(const std::stop_token& stop) {
    while (true) {
        std::size_t index = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [&] { return !queue_.empty(); });
            if (stop.stop_requested()) {
                return;
            }
            const std::string job_id = queue_.front();
            queue_.pop_front();
            const auto it = std::find_if(runs_.begin(), runs_.end(),
                                         [&](const Run& run) { return run.job_id == job_id; });
            index = static_cast<std::size_t>(it - runs_.begin());
            // Set under the same lock that emptied the queue slot, so no other thread can see an
            // empty queue and an idle worker while this run is about to start.
            working_ = true;
        }
        try {
            run(index, stop);
        } catch (const std::exception& failure) {
            std::lock_guard lock(mutex_);
            runs_[index].state = "failed";
            runs_[index].error = failure.what();
        }
        std::lock_guard lock(mutex_);
        working_ = false;
        // Trimming happens between runs, from the front and only past finished ones: with 101
        // listed and the oldest finished, that one goes; an unfinished run at the front stops the
        // loop.
        while (runs_.size() > kRunsKept && finished(runs_.front().state)) {
            runs_.pop_front();
        }
        idle_.notify_all();
        note_progress();
    }
}

void DescriptorAnalysis::run(std::size_t index, const std::stop_token& stop) {
    // Runs only leave the front of the list between two runs, so `index` holds while it works.
    auto pending = pending_descriptors(store_);
    // [next, first_end): the sounds of the databases a waiting search needs, read first.
    std::size_t next = 0;
    std::size_t first_end = 0;
    std::uint64_t order_seen = 0;
    {
        std::lock_guard lock(mutex_);
        runs_[index].state = "running";
        runs_[index].total = pending.size();
        // The generation and the order are read under one lock, so a put_first that comes later is
        // sure to differ from order_seen.
        order_seen = first_generation_;
        first_end = put_first_in(pending, 0, first_);
    }
    // Descriptors are stored a batch at a time: every commit makes the searches' connection
    // drop its page cache, so one per sound would keep a million-sound index cold.
    std::vector<DescribedSound> batch;
    auto batch_started = std::chrono::steady_clock::now();
    // Must be called without mutex_, which it locks itself once the batch is committed. Waiters
    // are therefore told only of descriptors they can already read.
    const auto store_batch = [&] {
        if (!batch.empty()) {
            store_described(store_, batch);
            batch.clear();
            std::lock_guard lock(mutex_);
            note_progress();
        }
    };
    for (; next < pending.size(); ++next) {
        if (hold(index, stop, store_batch)) {
            break;
        }
        // Two levels, because an order of none is itself a valid new order: the outer optional
        // says whether the order changed, the inner one carries it.
        std::optional<std::optional<std::vector<std::int64_t>>> new_order;
        {
            std::lock_guard lock(mutex_);
            if (order_seen != first_generation_) {
                order_seen = first_generation_;
                new_order = first_;
            }
        }
        if (new_order) {
            // A search waits for other databases: what is left is read again, so that sounds
            // that came since the run began (later imports) are taken in too, theirs first.
            store_batch();
            // The batch had to be stored first; its sounds would otherwise still be listed as
            // pending and be analysed twice.
            pending = pending_descriptors(store_);
            next = 0;
            first_end = put_first_in(pending, 0, *new_order);
            std::lock_guard lock(mutex_);
            // The total follows the new list: with 30 sounds done and 75 now pending, it becomes
            // 105, even if the run started with 100.
            runs_[index].total = runs_[index].current + pending.size();
            if (pending.empty()) {
                break;
            }
        }
        // With first_end 2, sounds 0 and 1 are committed before sound 2 is read. If the wanted
        // sounds fill the whole list, the store after the loop does this instead.
        if (next == first_end && next > 0) {
            store_batch(); // what a search waits for is stored before the rest is read
        }
        const PendingDescriptor& sound = pending[next];
        {
            std::lock_guard lock(mutex_);
            runs_[index].file = std::filesystem::path(sound.path).filename().string();
        }
        const auto checked = folders_->sounds()->check(sound.path);
        std::optional<std::string> failure;
        // The age of a batch runs from its first sound; time spent paused with an empty batch must
        // not count.
        if (batch.empty()) {
            batch_started = std::chrono::steady_clock::now();
        }
        if (checked.verdict == PathGuard::Verdict::Allowed) {
            // A sound that could not be described stays in the batch with its reason, so it is
            // stored as a failure and also listed in the run's status.
            batch.push_back(analyse_sound(store_, sound.asset_id, checked.file));
            if (const auto* reason = std::get_if<std::string>(&batch.back().described)) {
                failure = *reason;
            }
        } else {
            failure = checked.verdict == PathGuard::Verdict::Missing
                          ? "The file is missing."
                          : "Outside the sound library folders.";
            // Kept as not analysable, like a file that cannot be read, until the file changes:
            // a search waiting for the analysis of its databases then does not wait for it.
            batch.push_back(unanalysable_sound(store_, sound.asset_id, *failure));
        }
        // Checked after a sound is done, so one that takes two seconds is stored at once, even as
        // a batch of one.
        if (batch.size() >= kBatchSounds ||
            std::chrono::steady_clock::now() - batch_started >= kBatchTime) {
            store_batch();
        }
        std::lock_guard lock(mutex_);
        Run& run = runs_[index];
        // Failed sounds count as done too, so a run with failures still reaches its total.
        ++run.current;
        if (failure) {
            run.failures.push_back({sound.path, *failure});
        }
    }
    // Also reached when the loop was left early: what was analysed before a cancel or stop is
    // kept.
    store_batch();
    std::lock_guard lock(mutex_);
    Run& run = runs_[index];
    run.file.clear();
    // A cancel that arrives during the last sound still ends the run as cancelled, although
    // nothing was left to read.
    if (run.cancel_requested) {
        run.state = "cancelled";
    } else if (stop.stop_requested()) {
        run.state = "cancelled"; // the sidecar is stopping: the next start analyses the rest
    } else {
        run.state = "completed";
    }
    run.paused = run.pause_requested = false;
}

bool DescriptorAnalysis::hold(std::size_t index, const std::stop_token& stop,
                              const std::function<void()>& store_pending) {
    std::unique_lock lock(mutex_);
    // Waits on wake_ instead of sleeping, so a cancel or stop cuts the delay short.
    if (options_.file_delay.count() > 0) {
        wake_.wait_for(lock, stop, options_.file_delay,
                       [&] { return runs_[index].cancel_requested; });
    }
    // The lock is given up because storing takes mutex_ itself and would deadlock. The request is
    // read again afterwards, since a resume may have come in between.
    if (runs_[index].pause_requested) {
        // What was analysed is stored before the run shows itself paused.
        lock.unlock();
        store_pending();
        lock.lock();
    }
    runs_[index].paused = runs_[index].pause_requested;
    if (runs_[index].paused) {
        // Wakes waiting searches, which then get Paused as their answer instead of sitting out
        // their time limit.
        note_progress();
    }
    // Ends on resume, cancel or stop; only the last two make the answer true.
    wake_.wait(lock, stop,
               [&] { return !runs_[index].pause_requested || runs_[index].cancel_requested; });
    runs_[index].paused = false;
    return stop.stop_requested() || runs_[index].cancel_requested;
}

} // namespace quillarby::sidecar
