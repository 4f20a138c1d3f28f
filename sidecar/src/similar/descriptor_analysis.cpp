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

} // namespace

DescriptorAnalysis::DescriptorAnalysis(Store& store,
                                       const std::vector<std::filesystem::path>& library_folders,
                                       Options options)
    : store_(store), folders_(library_folders), options_(options) {
    worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
}

DescriptorAnalysis::~DescriptorAnalysis() {
    worker_.request_stop();
    {
        std::lock_guard lock(mutex_);
        wake_.notify_all();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

void DescriptorAnalysis::request(const std::string& job_id) {
    std::lock_guard lock(mutex_);
    if (std::any_of(runs_.begin(), runs_.end(),
                    [&](const Run& run) { return run.job_id == job_id; })) {
        return;
    }
    Run run;
    run.job_id = job_id;
    runs_.push_back(std::move(run));
    queue_.push_back(job_id);
    wake_.notify_all();
}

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
    if (finished(run->state)) {
        return true;
    }
    if (action == "pause") {
        run->pause_requested = !run->cancel_requested;
    } else if (action == "resume") {
        run->pause_requested = false;
    } else if (run->state == "queued") { // cancel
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
        while (runs_.size() > kRunsKept && finished(runs_.front().state)) {
            runs_.pop_front();
        }
        idle_.notify_all();
    }
}

void DescriptorAnalysis::run(std::size_t index, const std::stop_token& stop) {
    // Runs only leave the front of the list between two runs, so `index` holds while it works.
    const auto pending = pending_descriptors(store_);
    {
        std::lock_guard lock(mutex_);
        runs_[index].state = "running";
        runs_[index].total = pending.size();
    }
    // Descriptors are stored a batch at a time: every commit makes the searches' connection
    // drop its page cache, so one per sound would keep a million-sound index cold.
    std::vector<DescribedSound> batch;
    auto batch_started = std::chrono::steady_clock::now();
    const auto store_batch = [&] {
        if (!batch.empty()) {
            store_described(store_, batch);
            batch.clear();
        }
    };
    for (const auto& sound : pending) {
        if (hold(index, stop, store_batch)) {
            break;
        }
        {
            std::lock_guard lock(mutex_);
            runs_[index].file = std::filesystem::path(sound.path).filename().string();
        }
        const auto checked = folders_.check(sound.path);
        std::optional<std::string> failure;
        if (checked.verdict == PathGuard::Verdict::Allowed) {
            if (batch.empty()) {
                batch_started = std::chrono::steady_clock::now();
            }
            batch.push_back(analyse_sound(store_, sound.asset_id, checked.file));
            if (const auto* reason = std::get_if<std::string>(&batch.back().described)) {
                failure = *reason;
            }
            if (batch.size() >= kBatchSounds ||
                std::chrono::steady_clock::now() - batch_started >= kBatchTime) {
                store_batch();
            }
        } else if (checked.verdict == PathGuard::Verdict::Missing) {
            failure = "The file is missing.";
        } else {
            failure = "Outside the sound library folders.";
        }
        std::lock_guard lock(mutex_);
        Run& run = runs_[index];
        ++run.current;
        if (failure) {
            run.failures.push_back({sound.path, *failure});
        }
    }
    store_batch();
    std::lock_guard lock(mutex_);
    Run& run = runs_[index];
    run.file.clear();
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
    if (options_.file_delay.count() > 0) {
        wake_.wait_for(lock, stop, options_.file_delay,
                       [&] { return runs_[index].cancel_requested; });
    }
    if (runs_[index].pause_requested) {
        // What was analysed is stored before the run shows itself paused.
        lock.unlock();
        store_pending();
        lock.lock();
    }
    runs_[index].paused = runs_[index].pause_requested;
    wake_.wait(lock, stop,
               [&] { return !runs_[index].pause_requested || runs_[index].cancel_requested; });
    runs_[index].paused = false;
    return stop.stop_requested() || runs_[index].cancel_requested;
}

} // namespace quillarby::sidecar
