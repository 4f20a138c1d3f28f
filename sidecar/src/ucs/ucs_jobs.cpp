/*
 * Runs UCS classification jobs on one worker thread. start takes a snapshot of the sounds without
 * a category, queues a record and hands both to run, which calls wait_turn and then classify for
 * each sound. control only changes the status of the record; the worker notices it between sounds
 * and acts on it. The records, running_ and the granted steps are shared under mutex_, and
 * changed_ is signalled when they change so that waiting threads look again.
 */
#include "ucs/ucs_jobs.h"

#include "app/random_hex.h"
#include "sound/sound_library.h"
#include "ucs/ucs_job_store.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// Failures listed in a job record (the count is always complete).
constexpr std::size_t kListedErrors = 5;
/// Finished jobs remembered for the pages that still follow them.
constexpr std::size_t kKeptUcsJobs = 50;
/// A running job's record is written to the store after this many sounds (and on every change
/// of status).
constexpr std::int64_t kSaveEvery = 25;
/// What the local mode writes as the source of a category.
constexpr const char* kLocalSource = "local_clap";

// The job counter starts at 1 in every process, so the random part keeps new ids apart from those
// loaded from the store, whose rows a repeated id would overwrite.
std::string random_prefix() {
    return "ucs-" + random_hex8() + "-";
}

// "cancelling" and "paused" are not finished: the worker still holds such a job, and no other can
// start.
bool is_finished(std::string_view status) {
    return status == "completed" || status == "cancelled" || status == "failed";
}

// Drops the extension so that it is not matched as a word: "Door_Slam.wav" gives "Door_Slam". Only
// the last one goes, so "a.b.wav" gives "a.b".
std::string file_stem(const std::string& name) {
    return std::filesystem::path(name).stem().string();
}

std::string completion_message(const UcsJobRecord& job) {
    if (job.total == 0) {
        return "Every sound already has a UCS category.";
    }
    return "Classified " + std::to_string(job.classified) + " of " + std::to_string(job.total) +
           " sounds; " + std::to_string(job.skipped) + " without a matching UCS category.";
}

} // namespace

bool UcsJobRecord::finished() const {
    return is_finished(status);
}

// The keys must stay the same as those ucs_job_from_json reads; a key renamed on one side only
// would load as its fallback, without an error.
json UcsJobRecord::to_json() const {
    json listed = json::array();
    for (const auto& error : errors) {
        listed.push_back(
            {{"asset_id", error.asset_id}, {"name", error.name}, {"message", error.message}});
    }
    return {
        {"id", id},
        {"status", status},
        {"mode", mode},
        {"total", total},
        {"processed", processed},
        {"classified", classified},
        {"skipped", skipped},
        {"failed", failed},
        {"message", message},
        {"errors", std::move(listed)},
        {"database_ids", database_ids},
        {"database_names", database_names},
    };
}

// load_ucs_jobs answers unfinished records as cancelled, so jobs_ starts with finished jobs only,
// in line with running_ being false.
UcsJobs::UcsJobs(std::shared_ptr<SoundLibrary> library, Options options)
    : library_(std::move(library)), options_(options), matcher_(ucs_table()),
      id_prefix_(random_prefix()) {
    for (auto& job : load_ucs_jobs(library_->store(), kKeptUcsJobs)) {
        jobs_.push_back(std::move(job));
    }
}

// The stop request also wakes a worker that is paused or waiting for its pace or a step, since
// those waits take the stop token. mutex_ must not be held here, as the worker needs it to write
// its final status.
UcsJobs::~UcsJobs() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

std::variant<UcsJobRecord, UcsJobRefusal>
UcsJobs::start(const std::vector<std::int64_t>& database_ids, const std::string& mode) {
    if (mode == "hybrid") {
        return UcsJobRefusal{UcsJobRefusal::Kind::NeedsLlm,
                             "Configure an LLM provider and model in Settings to use hybrid mode."};
    }
    std::lock_guard lock(mutex_);
    if (running_) {
        return UcsJobRefusal{UcsJobRefusal::Kind::AlreadyActive, "A UCS job is already active."};
    }
    UcsJobRecord job;
    job.mode = mode;
    for (const auto id : database_ids) {
        const auto database = library_->database(id);
        if (!database) {
            return UcsJobRefusal{UcsJobRefusal::Kind::UnknownDatabase,
                                 "Sound database " + std::to_string(id) + " not found."};
        }
        // A database given twice is taken once, so {3, 3, 5} becomes {3, 5}; otherwise its sounds
        // would be listed and counted twice.
        if (std::find(job.database_ids.begin(), job.database_ids.end(), id) ==
            job.database_ids.end()) {
            job.database_ids.push_back(id);
            job.database_names.push_back(database->row.name);
        }
    }

    std::vector<Pending> sounds = library_->store().with([&](Database& db) {
        std::vector<Pending> found;
        for (const auto database_id : job.database_ids) {
            // Sounds added after this query are not part of the job. A blank ucs_catid counts as
            // no category, as it does in the update in classify. NULL texts are read as empty, so
            // each sound has four metadata texts.
            auto select =
                db.prepare("SELECT id, name, ifnull(description, ''), ifnull(tags, ''),"
                           " ifnull(category, ''), ifnull(subcategory, '') FROM sound_assets"
                           " WHERE database_id = ?1 AND (ucs_catid IS NULL OR trim(ucs_catid) = '')"
                           " ORDER BY id");
            select.bind(1, database_id);
            while (select.step()) {
                Pending sound;
                sound.asset_id = select.column_int64(0);
                sound.file_name = select.column_text(1);
                sound.texts.name = file_stem(sound.file_name);
                for (int column = 2; column <= 5; ++column) {
                    sound.texts.metadata.push_back(select.column_text(column));
                }
                found.push_back(std::move(sound));
            }
        }
        return found;
    });

    // The number is taken only after the checks above, so a refused start uses up none.
    job.id = id_prefix_ + std::to_string(next_id_++);
    job.total = static_cast<std::int64_t>(sounds.size());
    // Makes room before adding: with 50 records the oldest goes and the new one is the 50th. No
    // job is running here, so no worker points at a dropped record. The rows in the store are
    // trimmed at the next load instead.
    while (jobs_.size() >= kKeptUcsJobs) {
        jobs_.pop_front();
    }
    jobs_.push_back(job);
    persist(job);
    running_ = true;
    if (worker_.joinable()) {
        // The previous job's thread has ended its work (running_ was false).
        worker_.join();
    }
    // The new thread's first step is to lock mutex_, so it waits until start has returned its copy
    // of the record, still "queued".
    worker_ = std::jthread([this, id = job.id, sounds = std::move(sounds)](
                               std::stop_token stop) mutable { run(stop, id, std::move(sounds)); });
    return job;
}

// Callers hold mutex_, so the record cannot change while it is written. Nothing may escape from
// here: on the worker thread an exception would end the process.
void UcsJobs::persist(const UcsJobRecord& job) noexcept {
    try {
        save_ucs_job(library_->store(), job);
    } catch (const std::exception& error) {
        // The job goes on; only a page reloaded after a restart would miss its latest state.
        std::cerr << "quillarby-sidecar: UCS job " << job.id << " not saved: " << error.what()
                  << std::endl;
    }
}

// The caller must hold mutex_. The pointer is good only while the record stays in jobs_.
UcsJobRecord* UcsJobs::find_locked(const std::string& id) {
    const auto found =
        std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& job) { return job.id == id; });
    return found == jobs_.end() ? nullptr : &*found;
}

std::optional<UcsJobRecord> UcsJobs::find(const std::string& id) const {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_) {
        if (job.id == id) {
            return job;
        }
    }
    return std::nullopt;
}

// At most one record can match, because loaded jobs are finished and start refuses while running_
// is set.
std::optional<UcsJobRecord> UcsJobs::active() const {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_) {
        if (!job.finished()) {
            return job;
        }
    }
    return std::nullopt;
}

std::optional<std::variant<UcsJobRecord, UcsJobRefusal>> UcsJobs::control(const std::string& id,
                                                                          UcsJobAction action) {
    std::lock_guard lock(mutex_);
    UcsJobRecord* job = find_locked(id);
    if (job == nullptr) {
        return std::nullopt;
    }
    if (job->finished()) {
        // Cancelling a job that has already ended is no error and answers the record as it stands,
        // so a cancel that arrives just too late does no harm.
        if (action == UcsJobAction::Cancel) {
            return *job;
        }
        return UcsJobRefusal{UcsJobRefusal::Kind::NotRunning, "The UCS job has already ended."};
    }
    // Requests that do not fit the current status change nothing: once a job is "cancelling",
    // neither Pause nor Resume can bring it back. A Resume before the worker has reached "paused"
    // simply withdraws the pause.
    switch (action) {
    case UcsJobAction::Pause:
        if (job->status == "queued" || job->status == "running") {
            job->status = "pausing";
        }
        break;
    case UcsJobAction::Resume:
        if (job->status == "pausing" || job->status == "paused") {
            job->status = "running";
        }
        break;
    case UcsJobAction::Cancel:
        job->status = "cancelling";
        break;
    }
    persist(*job);
    changed_.notify_all();
    return *job;
}

// Waits on running_ rather than on a status, because run clears it after the final record has been
// written.
void UcsJobs::wait_until_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !running_; });
}

// Called with mutex_ held; the waits release it so that control and grant_steps can get in. Each
// wait goes back to the top of the loop, where stop and cancel are checked first, then pause, then
// pace and steps. A job that is paused or being cancelled therefore takes no step.
bool UcsJobs::wait_turn(std::unique_lock<std::mutex>& lock, const std::stop_token& stop,
                        UcsJobRecord& job) {
    const auto deadline = std::chrono::steady_clock::now() + options_.pace;
    bool go = false;
    while (true) {
        if (stop.stop_requested() || job.status == "cancelling") {
            break;
        }
        // The worker makes this change itself, between sounds, so "paused" means that no sound is
        // being classified any more.
        if (job.status == "pausing") {
            job.status = "paused";
            persist(job);
            changed_.notify_all();
        }
        if (job.status == "paused") {
            changed_.wait(lock, stop, [&] { return job.status != "paused"; });
            continue;
        }
        // The deadline is set once on entry, so time spent paused counts towards the pace. With a
        // pace of 0 it has already passed and nothing waits.
        if (std::chrono::steady_clock::now() < deadline) {
            changed_.wait_until(lock, stop, deadline, [&] { return job.status != "running"; });
            continue;
        }
        if (!options_.stepped) {
            go = true;
            break;
        }
        // Steps not taken stay in steps_ and are there for the next job; steps may also be granted
        // before a job starts.
        if (steps_ > 0) {
            --steps_;
            go = true;
            break;
        }
        changed_.wait(lock, stop, [&] { return steps_ > 0 || job.status != "running"; });
    }
    return go;
}

void UcsJobs::grant_steps(std::uint64_t count) {
    std::lock_guard lock(mutex_);
    steps_ += count;
    changed_.notify_all();
}

// Matching and the database update run without mutex_, so find and control are not held up by
// them. The store call ends before mutex_ is taken; elsewhere the store is used with mutex_ held,
// and nesting the two the other way round could deadlock.
void UcsJobs::classify(const Pending& sound, const std::string& mode, UcsJobRecord& job) {
    (void)mode; // only the local mode runs (hybrid needs an AI provider, refused at start)
    const auto match = matcher_.match(sound.texts);
    enum class Outcome { Classified, Skipped, Failed } outcome = Outcome::Skipped;
    std::string failure;
    if (match) {
        try {
            outcome = library_->store().with([&](Database& db) {
                // A category the user gave meanwhile is kept.
                auto update = db.prepare(
                    "UPDATE sound_assets SET ucs_catid = ?2, ucs_category = ?3,"
                    " ucs_subcategory = ?4, ucs_source = ?5, ucs_confidence = ?6"
                    " WHERE id = ?1 AND (ucs_catid IS NULL OR trim(ucs_catid) = '') RETURNING id");
                update.bind(1, sound.asset_id)
                    .bind(2, match->row->catid)
                    .bind(3, match->row->category)
                    .bind(4, match->row->subcategory)
                    .bind(5, kLocalSource)
                    .bind(6, match->confidence);
                // RETURNING gives a row only if the update changed one. Without a row, either the
                // sound got a category since the job started (skipped) or it is gone (failed),
                // which the second query tells apart.
                if (update.step()) {
                    update.reset();
                    return Outcome::Classified;
                }
                auto exists = db.prepare("SELECT 1 FROM sound_assets WHERE id = ?1");
                exists.bind(1, sound.asset_id);
                if (exists.step()) {
                    return Outcome::Skipped;
                }
                failure = "The sound is no longer in the library.";
                return Outcome::Failed;
            });
        } catch (const std::exception& error) {
            outcome = Outcome::Failed;
            failure = error.what();
        }
        if (outcome == Outcome::Classified) {
            library_->note_index_changed();
        }
    }

    // Each sound adds one to processed and one to exactly one of the other three counts, so
    // processed equals their sum. After 7 failures, failed is 7 and errors holds the first 5.
    std::lock_guard lock(mutex_);
    ++job.processed;
    switch (outcome) {
    case Outcome::Classified:
        ++job.classified;
        break;
    case Outcome::Skipped:
        ++job.skipped;
        break;
    case Outcome::Failed:
        ++job.failed;
        if (job.errors.size() < kListedErrors) {
            job.errors.push_back({sound.asset_id, sound.file_name, failure});
        }
        break;
    }
    // A job of 60 sounds is saved here after 25 and 50, and by run at its end. If the process dies
    // in between, the stored counts lag behind the categories already written.
    if (job.processed % kSaveEvery == 0) {
        persist(job);
    }
    changed_.notify_all();
}

void UcsJobs::run(const std::stop_token& stop, std::string id, std::vector<Pending> sounds) {
    // The record stays in jobs_ while this job runs: only finished jobs are forgotten.
    UcsJobRecord* job = nullptr;
    std::string mode;
    {
        std::lock_guard lock(mutex_);
        job = find_locked(id);
        // A pause or cancel may arrive before the thread gets here; that status is kept, and
        // wait_turn acts on it before the first sound.
        if (job->status == "queued") {
            job->status = "running";
        }
        mode = job->mode;
        persist(*job);
        changed_.notify_all();
    }
    for (const auto& sound : sounds) {
        {
            // The lock is given up again before classify, which takes mutex_ itself.
            std::unique_lock lock(mutex_);
            if (!wait_turn(lock, stop, *job)) {
                break;
            }
        }
        classify(sound, mode, *job);
    }

    std::lock_guard lock(mutex_);
    // A cancel request wins even if it came during the last sound, giving "Cancelled after 10 of
    // 10". A stop counts only when sounds are left. Anything else is completed, including a job
    // with failed sounds or one asked to pause during its last sound.
    if (job->status == "cancelling") {
        job->status = "cancelled";
        job->message = "Cancelled after " + std::to_string(job->processed) + " of " +
                       std::to_string(job->total) + " sounds; saved results kept.";
    } else if (stop.stop_requested() && job->processed < job->total) {
        job->status = "cancelled";
        job->message = kUcsJobInterruptedMessage;
    } else {
        job->status = "completed";
        job->message = completion_message(*job);
    }
    persist(*job);
    // This is the worker's last turn with mutex_. start sees running_ false only after this lock
    // is released, so it can join the thread while holding mutex_ itself.
    running_ = false;
    changed_.notify_all();
}

} // namespace quillarby::sidecar
