/*
 * Runs folder imports one at a time on a worker thread and reports them to clients. start() checks
 * the paths, stores a row and queues the id; work() takes ids from the queue, run() goes through
 * the roots and run_root() indexes one of them. Requests do not touch the indexing directly:
 * control() changes the job's status under the mutex, and the worker notices it in hold(), which
 * it calls between roots and whenever the indexer asks. Changes of status are written to the
 * database, so unfinished jobs are taken up again at the next start.
 */
#include "scan/scan_jobs.h"

#include "scan/single_file_import.h"
#include "sound/index_store.h"
#include "sound/indexer.h"
#include "sound/path_guard.h"

#include <algorithm>
#include <array>
#include <iostream>

namespace quillarby::sidecar {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Holds what is needed to list a job or start it again. Position within a root, discovered count
// and elapsed time have no column, so they begin anew after a restart. The unique request id backs
// the repeat check in start().
constexpr std::array kScanJobsMigrations = {
    Migration{"scan-0001-jobs", "CREATE TABLE scan_jobs ("
                                " id INTEGER PRIMARY KEY,"
                                " request_id TEXT NOT NULL UNIQUE,"
                                " database_id INTEGER NOT NULL,"
                                " database_name TEXT NOT NULL,"
                                " roots_json TEXT NOT NULL,"
                                " pipeline INTEGER NOT NULL,"
                                " status TEXT NOT NULL,"
                                " files INTEGER NOT NULL DEFAULT 0,"
                                " failures_json TEXT NOT NULL DEFAULT '[]',"
                                " error TEXT NOT NULL DEFAULT '',"
                                " revision INTEGER NOT NULL DEFAULT 0,"
                                " created_at TEXT NOT NULL);"},
};

/// Jobs read back at start; older ones are history nobody asks for.
constexpr int kJobsKept = 500;
/// Progress frames are sent at most this often (and at the end of every root).
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

json failures_json(const std::vector<ScanFailure>& failures) {
    json list = json::array();
    for (const auto& failure : failures) {
        list.push_back({{"path", failure.path}, {"reason", failure.reason}});
    }
    return list;
}

std::vector<ScanFailure> failures_from(const std::string& text) {
    std::vector<ScanFailure> failures;
    // Parsing without exceptions turns damaged text into a discarded value, which is not an array,
    // so the job loads with no failures instead of stopping the start.
    const json list = json::parse(text, nullptr, false);
    if (!list.is_array()) {
        return failures;
    }
    for (const auto& item : list) {
        // Entries without a text path are skipped; a missing reason becomes empty text.
        if (item.is_object() && item.value("path", json()).is_string()) {
            failures.push_back({item["path"].get<std::string>(), item.value("reason", "")});
        }
    }
    return failures;
}

/// Marks (in `sidecar_meta`) that the folders of earlier imports were recorded as sources.
constexpr std::string_view kSourcesRecordedKey = "scan_import_sources_recorded";

// A job asked to pause counts as paused already, so it can be resumed before the worker has come
// to a halt.
bool is_paused(const std::string& status) {
    return status == "paused" || status == "pausing";
}

} // namespace

std::span<const Migration> scan_job_migrations() {
    return kScanJobsMigrations;
}

// Loading and recording come before the thread starts. Both use the job map without the mutex,
// which is sound only while no other thread exists.
ScanJobs::ScanJobs(Store& store, std::shared_ptr<SoundLibrary> library, Options options)
    : store_(store), library_(std::move(library)), options_(options) {
    load();
    record_sources();
    worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
}

// Stops the worker and waits for it, so the thread is gone before the members it uses are
// destroyed. A job cut short keeps its unfinished status in the database, and load() queues it at
// the next start.
ScanJobs::~ScanJobs() {
    worker_.request_stop();
    {
        std::lock_guard lock(mutex_);
        wake_.notify_all();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

void ScanJobs::load() {
    store_.with([&](Database& db) {
        // Read newest first so that the limit drops the oldest rows.
        auto select = db.prepare(
            "SELECT id, request_id, database_id, database_name, roots_json, pipeline, status,"
            " files, failures_json, error, revision FROM scan_jobs ORDER BY id DESC LIMIT ?1");
        select.bind(1, kJobsKept);
        while (select.step()) {
            ScanJob job;
            job.id = select.column_int64(0);
            job.request_id = select.column_text(1);
            job.database_id = select.column_int64(2);
            job.database_name = select.column_text(3);
            const json roots = json::parse(select.column_text(4), nullptr, false);
            // Damaged or non-array text counts as no roots, and entries that are not text are left
            // out.
            for (const auto& root : roots.is_array() ? roots : json::array()) {
                if (root.is_string()) {
                    job.roots.push_back(root.get<std::string>());
                }
            }
            job.pipeline = select.column_int64(5) != 0;
            job.status = select.column_text(6);
            job.files = static_cast<std::size_t>(select.column_int64(7));
            job.failures = failures_from(select.column_text(8));
            job.error = select.column_text(9);
            job.revision = select.column_int64(10);
            // Not stored, so derived: a job that ended in any way is taken as walked to its end.
            job.scan_complete = is_terminal_scan_status(job.status);
            // The counter resumes from the highest revision loaded, so the next change gets a
            // number above those already handed out.
            list_revision_ = std::max(list_revision_, job.revision);
            jobs_.emplace(job.id, std::move(job));
        }
    });
    for (auto& [id, job] : jobs_) {
        if (is_terminal_scan_status(job.status)) {
            continue;
        }
        // Interrupted by the end of the sidecar: read again from the start; the files it had
        // read are found unchanged.
        job.resumed = true;
        job.files = 0;
        job.failures.clear();
        // Just "pausing" really changes: the worker that would have confirmed the pause is gone,
        // so the job is paused now. A job stored as "cancelling" keeps that status and is queued
        // too; the worker's first call of hold() then ends it as cancelled.
        if (job.status == "running" || job.status == "pausing") {
            job.status = job.status == "pausing" ? "paused" : "running";
        }
        queue_.push_back(id);
    }
}

void ScanJobs::record_sources() {
    // Imports made before their folders were kept as sources give them now, once: every later
    // import records its own when it is accepted. Not at every start: a removed database's id
    // is given to the next new database, which must not take the folders of its imports.
    const bool recorded_before = store_.with([](Database& db) {
        Transaction transaction(db);
        auto select = db.prepare("SELECT 1 FROM sidecar_meta WHERE key = ?1");
        select.bind(1, kSourcesRecordedKey);
        if (select.step()) {
            return true;
        }
        db.prepare("INSERT INTO sidecar_meta (key, value) VALUES (?1, ?2)")
            .bind(1, kSourcesRecordedKey)
            .bind(2, std::string_view(utc_now_text()))
            .run();
        transaction.commit();
        return false;
    });
    if (recorded_before) {
        return;
    }
    for (const auto& [id, job] : jobs_) {
        // A job whose database has been removed has nowhere to record its folders.
        const auto database = library_->database(job.database_id);
        if (!database) {
            continue;
        }
        for (const auto& root : job.roots) {
            const auto resolved = resolve_import_path(root);
            // Folders that no longer exist are passed over without an error.
            if (resolved.verdict == ImportPath::Verdict::Allowed) {
                library_->folders().add_source(job.database_id, resolved.resolved,
                                               database->row.root);
            }
        }
    }
}

// Accepts an import, or returns the existing job when the request id is known, so a client may
// repeat a request without importing twice. One bad root refuses the whole request before anything
// is stored.
ScanAnswer<ScanJob> ScanJobs::start(const std::vector<std::string>& roots, std::int64_t database_id,
                                    const std::string& request_id) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, job] : jobs_) {
            if (job.request_id == request_id) {
                return job;
            }
        }
    }
    // The mutex is free from here until the second check, so slow path lookups on a disk do not
    // block the worker or other requests.
    const auto database = library_->database(database_id);
    if (!database) {
        return ScanRefusal{ScanRefusal::Kind::NotFound, "Sound database not found."};
    }
    std::vector<std::string> kept;
    std::vector<std::filesystem::path> sources;
    for (const auto& root : roots) {
        // Compares the text as given: "/a" sent twice is kept once, but "/a" and "/a/" both stay.
        if (std::find(kept.begin(), kept.end(), root) != kept.end()) {
            continue;
        }
        const auto checked = resolve_import_path(root);
        if (checked.verdict == ImportPath::Verdict::Invalid) {
            return ScanRefusal{ScanRefusal::Kind::Invalid, "Not an absolute path: " + root};
        }
        if (checked.verdict == ImportPath::Verdict::Missing) {
            return ScanRefusal{ScanRefusal::Kind::NotFound, "No such file or folder: " + root};
        }
        // Two lists in step: the user's own text is stored and shown, the resolved path becomes
        // the database's source. The worker resolves the text again when its turn comes.
        kept.push_back(root);
        sources.push_back(checked.resolved);
    }

    std::lock_guard lock(mutex_);
    for (const auto& [id, job] : jobs_) { // a repeat may have come in meanwhile
        if (job.request_id == request_id) {
            return job;
        }
    }
    ScanJob job;
    job.request_id = request_id;
    job.database_id = database_id;
    job.database_name = database->row.name;
    job.roots = std::move(kept);
    job.pipeline = options_.pipeline;
    // Taken before the insert so that the row and the job in memory carry the same revision.
    job.revision = ++list_revision_;
    job.id = store_.with([&](Database& db) {
        auto insert = db.prepare(
            "INSERT INTO scan_jobs (request_id, database_id, database_name, roots_json, pipeline,"
            " status, revision, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) RETURNING id");
        insert.bind(1, std::string_view(job.request_id))
            .bind(2, job.database_id)
            .bind(3, std::string_view(job.database_name))
            .bind(4, json(job.roots).dump())
            .bind(5, job.pipeline ? 1 : 0)
            .bind(6, std::string_view(job.status))
            .bind(7, job.revision)
            .bind(8, std::string_view(utc_now_text()));
        // One step runs the insert and gives the row with the new id.
        insert.step();
        return insert.column_int64(0);
    });
    // The user's choice makes the folders the database's own: its files may be played and
    // edited, and "Scan new and changed files" reads them again.
    for (const auto& source : sources) {
        library_->folders().add_source(database_id, source, database->row.root);
    }
    // Queue and map are filled under the same lock, so the worker cannot take an id that the map
    // does not hold yet.
    queue_.push_back(job.id);
    auto [it, added] = jobs_.emplace(job.id, std::move(job));
    wake_.notify_all();
    return it->second;
}

// Returns a copy, which the caller can use without the mutex.
std::optional<ScanJob> ScanJobs::job(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) {
        return std::nullopt;
    }
    ScanJob copy = it->second;
    // The stored elapsed time moves only with progress, so an unfinished job gets a fresh value in
    // the copy. A zero start time means the job has not begun in this process. Time spent paused
    // counts as well.
    if (!is_terminal_scan_status(copy.status) && copy.started != Clock::time_point{}) {
        copy.elapsed = std::chrono::duration<double>(Clock::now() - copy.started).count();
    }
    return copy;
}

// Changes a job's status on request; the worker acts on it later. Anything other than "pause" or
// "resume" is taken as cancel, so the caller must check the word first.
ScanAnswer<ScanJob> ScanJobs::control(std::int64_t id, const std::string& action) {
    std::lock_guard lock(mutex_);
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) {
        return ScanRefusal{ScanRefusal::Kind::NotFound, "Import job not found."};
    }
    ScanJob& job = it->second;
    if (is_terminal_scan_status(job.status)) {
        return job; // its terminal frame tells the page how it ended
    }
    if (action == "pause") {
        if (job.status == "running") {
            // The current job must first store the files it has read, so it goes to "pausing" and
            // hold() completes the pause. A job still waiting in the queue has nothing to store
            // and is paused at once. It can have the status "running" there after a restart or
            // after a pause and a resume.
            job.status = id == current_ ? "pausing" : "paused";
            broadcast(stream_event(id == current_ ? "scan.pause_requested" : "scan.paused",
                                   json::object()));
        } else if (job.status == "queued") {
            job.status = "paused";
            broadcast(stream_event("scan.paused", json::object()));
        }
    } else if (action == "resume") {
        if (is_paused(job.status)) {
            // Set even when the job is still waiting for its turn: queued, paused and resumed, it
            // is "running" with its id still in the queue. run() accepts both statuses.
            job.status = "running";
            job.phase = "files";
            broadcast(stream_event("scan.resumed", json::object()));
        }
    } else if (job.status != "cancelling") { // cancel
        // Only the worker may end the job it is working on, so that job is just marked. A waiting
        // one is taken out of the queue and finished here, as the worker will never see it.
        if (id == current_) {
            job.status = "cancelling";
            broadcast(stream_event("scan.cancel_requested", json::object()));
        } else {
            std::erase(queue_, id);
            finish(job, "cancelled");
            // Returns early because finish() has already raised the revision and stored the row.
            return job;
        }
    }
    changed(job);
    persist(job);
    // Wakes a worker held in a pause or waiting for a step, so that it looks at the new status.
    wake_.notify_all();
    return job;
}

// Queues an ended job again under its old id and reads all its roots anew, not just the failed
// files.
ScanAnswer<ScanJob> ScanJobs::retry(std::int64_t id) {
    std::lock_guard lock(mutex_);
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) {
        return ScanRefusal{ScanRefusal::Kind::NotFound, "Import job not found."};
    }
    ScanJob& job = it->second;
    // Allowed for a failed job, with or without recorded failures, and for a completed one with at
    // least one failure. Unfinished, cancelled and cleanly completed jobs are refused.
    if (!is_terminal_scan_status(job.status) || job.status == "cancelled" ||
        (job.failures.empty() && job.status != "failed")) {
        return ScanRefusal{ScanRefusal::Kind::Conflict, "This import has nothing to retry."};
    }
    job.status = "queued";
    // The old failures go now; those that still apply are found again by the new run.
    job.failures.clear();
    job.error.clear();
    job.files = 0;
    job.scan_complete = false;
    changed(job);
    persist(job);
    queue_.push_back(id);
    wake_.notify_all();
    return job;
}

std::pair<std::vector<ScanJob>, std::int64_t> ScanJobs::pipeline_jobs() const {
    std::lock_guard lock(mutex_);
    std::vector<ScanJob> list;
    // Goes through the map backwards, so that the newest ids come first.
    for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) {
        if (it->second.pipeline) {
            list.push_back(it->second);
        }
    }
    // List and revision are read under one lock, so the number belongs to exactly this state of
    // the list.
    return {std::move(list), list_revision_};
}

// Tells a new listener where things stand, then adds it to the receivers. The lock covers both
// steps: no frame can slip in between, so the listener neither misses a change nor gets one before
// its opening frames.
void ScanJobs::attach(std::shared_ptr<StreamChannel> channel) {
    std::lock_guard lock(mutex_);
    std::erase_if(channels_, [](const auto& open) { return !open->is_open(); });
    const auto active = std::find_if(jobs_.begin(), jobs_.end(), [](const auto& entry) {
        // Pipeline jobs are passed over here, so a stream opened while only those are active
        // starts with "scan.idle".
        return !entry.second.pipeline && !is_terminal_scan_status(entry.second.status);
    });
    if (active == jobs_.end()) {
        channel->send(stream_event("scan.idle", json::object()));
    } else {
        const ScanJob& job = active->second;
        channel->send(stream_event("scan.started", {{"jobId", job.id},
                                                    {"roots", job.roots},
                                                    {"status", job.status},
                                                    {"resumed", job.resumed}}));
        channel->send(stream_event("scan.progress", scan_progress_payload(job)));
    }
    channels_.push_back(std::move(channel));
}

void ScanJobs::work(const std::stop_token& stop) {
    while (true) {
        std::int64_t id = 0;
        {
            std::unique_lock lock(mutex_);
            // Wakes for a queued id or for the stop request. The stop is tested first: ids still
            // queued are left for the next start, as their rows are unfinished.
            wake_.wait(lock, stop, [&] { return !queue_.empty(); });
            if (stop.stop_requested()) {
                return;
            }
            id = queue_.front();
            queue_.pop_front();
            // Set under the same lock as the removal from the queue. Otherwise control() could
            // find the job in neither place and finish it while the worker begins it.
            current_ = id;
        }
        try {
            run(id, stop);
        } catch (const std::exception& failure) {
            // Locks held in run() were released while the exception unwound, so taking the mutex
            // here cannot block on them. The job fails with the exception's text and the worker
            // goes on to the next one.
            std::lock_guard lock(mutex_);
            at(id).error = failure.what();
            finish(at(id), "failed");
        }
        std::lock_guard lock(mutex_);
        // Zero stands for "no current job".
        current_ = 0;
    }
}

// Carries one job through its roots and settles how it ends. It holds the mutex at the start and
// at the end, but not while files are read.
void ScanJobs::run(std::int64_t id, const std::stop_token& stop) {
    std::size_t roots = 0;
    {
        std::lock_guard lock(mutex_);
        ScanJob& job = at(id);
        // Only "queued" is changed. A job paused or cancelled before its turn keeps its status,
        // and the first hold() waits or stops accordingly.
        if (job.status == "queued") {
            job.status = "running";
        }
        job.started = Clock::now();
        // A retried or resumed job comes here with old progress; discovered is added to root by
        // root and would otherwise be counted twice.
        job.root_index = 0;
        job.discovered = 0;
        roots = job.roots.size();
        broadcast(stream_event("scan.started", {{"jobId", job.id},
                                                {"roots", job.roots},
                                                {"status", job.status},
                                                {"resumed", job.resumed}}));
        changed(job);
        persist(job);
        // The database may have been removed while the job waited in the queue.
        if (!library_->database(job.database_id)) {
            job.error = "Sound database not found.";
            finish(job, "failed");
            return;
        }
    }
    for (std::size_t number = 1; number <= roots; ++number) {
        // Between roots no test step is used up; this call looks for a pause, a cancel or a stop.
        if (hold(id, stop, false)) {
            break;
        }
        run_root(id, number, stop);
    }
    std::lock_guard lock(mutex_);
    ScanJob& job = at(id);
    // Cancel is tested before stop, so a cancel that was already asked for is final and is not
    // taken up at the next start. A run that reaches the last branch is completed even if some
    // files or whole roots failed.
    if (job.status == "cancelling") {
        finish(job, "cancelled");
    } else if (stop.stop_requested()) {
        persist(job); // the sidecar is stopping: taken up again at the next start
    } else {
        job.scan_complete = true;
        finish(job, "completed");
    }
}

// Imports one root, numbered from 1, as a single file or as a folder. Trouble with the root is
// added to the job's failures, so the remaining roots are still read.
void ScanJobs::run_root(std::int64_t id, std::size_t number, const std::stop_token& stop) {
    std::string root;
    std::size_t files_before = 0;
    std::int64_t database_id = 0;
    {
        std::lock_guard lock(mutex_);
        ScanJob& job = at(id);
        root = job.roots[number - 1];
        // The base for this root: reports count from zero for each folder, so the job's total is
        // this number plus the report's.
        files_before = job.files;
        database_id = job.database_id;
        job.root_index = number;
        job.root = root;
        job.index = 0;
        job.total = 0;
        job.total_known = false;
    }
    // Resolved again because the folder may have been moved or deleted since the import was
    // accepted.
    const auto checked = resolve_import_path(root);
    if (checked.verdict != ImportPath::Verdict::Allowed) {
        std::lock_guard lock(mutex_);
        at(id).failures.push_back({root, checked.verdict == ImportPath::Verdict::Missing
                                             ? "No such file or folder."
                                             : "Not an absolute path."});
        return;
    }
    std::error_code error;
    if (!fs::is_directory(checked.resolved, error)) {
        // Its folder is named from the database's own folder when the file lies in it.
        const auto database = library_->database(database_id);
        // With a database folder /lib, the file /lib/a/x.wav gets /lib and /other/x.wav gets
        // /other. A missing database or an empty root also leads to the parent folder.
        fs::path folder = database ? fs::path(database->row.root) : fs::path();
        if (folder.empty() || !PathGuard::is_within(folder, checked.resolved)) {
            folder = checked.resolved.parent_path();
        }
        const auto outcome = import_single_file(store_, database_id, checked.resolved, folder);
        std::lock_guard lock(mutex_);
        ScanJob& job = at(id);
        // A single file is its own total, whether it is stored or fails.
        job.index = job.total = 1;
        job.total_known = true;
        ++job.discovered;
        if (outcome.stored) {
            ++job.files;
            library_->note_index_changed();
        } else {
            job.failures.push_back({root, outcome.failure});
        }
        job.file = checked.resolved.filename().string();
        job.path = root;
        changed(job);
        broadcast(stream_event("scan.progress", scan_progress_payload(job)));
        return;
    }

    // A separate count before the reading, so that the page has a total from the start. It runs
    // without the mutex, as a large folder takes time.
    const std::size_t found = count_audio_files(checked.resolved);
    std::size_t discovered_before = 0;
    {
        std::lock_guard lock(mutex_);
        ScanJob& job = at(id);
        job.total = found;
        job.total_known = true;
        discovered_before = job.discovered;
        job.discovered += found;
        broadcast(stream_event("scan.progress", scan_progress_payload(job)));
    }

    IndexerHooks hooks;
    hooks.take_files_of_other_databases = true;
    // Passes the indexer's own store function to hold(), so files already read can be written
    // before a pause takes effect.
    hooks.should_stop = [&](const std::function<void()>& store_read_files) {
        return hold(id, stop, true, store_read_files);
    };
    // The files read are stored a batch at a time; the count of files imported grows only as
    // they are stored, so that it never counts a file that a kill would lose.
    hooks.progress = [&](const IndexReport& report) {
        library_->note_index_changed();
        std::lock_guard lock(mutex_);
        // Computed from the base instead of added to, so repeated reports cannot count a file
        // twice. With 10 files from earlier roots, 3 indexed and 4 unchanged, the job has 17.
        at(id).files = files_before + report.indexed + report.unchanged;
    };
    hooks.file_done = [&](const IndexReport& report, const fs::path& path) {
        std::lock_guard lock(mutex_);
        ScanJob& job = at(id);
        job.index = report.found;
        // Files may appear after the count. If 10 were counted and the walk reaches an eleventh,
        // the total grows to 11 instead of falling behind the index.
        job.total = std::max(job.total, report.found);
        job.discovered = std::max(job.discovered, discovered_before + report.found);
        job.files = files_before + report.indexed + report.unchanged;
        job.file = path.filename().string();
        job.path = path.string();
        const auto now = Clock::now();
        // Limits frames and revisions alike; the fields above are updated for each file, so job()
        // still sees the latest state between frames.
        if (now - last_progress_ >= kProgressEvery) {
            last_progress_ = now;
            job.elapsed = std::chrono::duration<double>(now - job.started).count();
            changed(job);
            broadcast(stream_event("scan.progress", scan_progress_payload(job)));
        }
    };
    // Called without the mutex, because the hooks above take it themselves.
    const IndexReport report = index_library_folder(store_, database_id, checked.resolved, hooks);
    library_->note_index_changed();

    std::lock_guard lock(mutex_);
    ScanJob& job = at(id);
    job.files = files_before + report.indexed + report.unchanged;
    // A stopped or failed walk has no final count, so the last figures from the hooks stay.
    if (!report.stopped && report.folder_error.empty()) {
        // The walk's final count: files renamed while it ran are counted once, where they are.
        job.index = job.total = report.found;
        job.discovered = discovered_before + report.found;
    }
    for (const auto& skip : report.skipped) {
        job.failures.push_back({skip.path, skip.reason});
    }
    if (!report.folder_error.empty()) {
        job.failures.push_back({root, report.folder_error});
    }
    // This last frame is sent without the time limit, so the page gets the root's final numbers
    // even if the last files fell inside the pause between frames.
    job.elapsed = std::chrono::duration<double>(Clock::now() - job.started).count();
    changed(job);
    persist(job);
    broadcast(stream_event("scan.progress", scan_progress_payload(job)));
}

// The one point where the worker waits for pauses and test steps. True means stop reading
// (cancelled, or the sidecar is ending); false means go on. It waits with the mutex released, so
// control() can change the status meanwhile. The entry flag marks calls from the indexer, which
// alone use up steps.
bool ScanJobs::hold(std::int64_t id, const std::stop_token& stop, bool entry,
                    const std::function<void()>& store_read_files) {
    std::unique_lock lock(mutex_);
    if (options_.file_delay.count() > 0) {
        // The delay ends early on a cancel or a stop, so a slowed job still reacts at once.
        wake_.wait_for(lock, stop, options_.file_delay,
                       [&] { return at(id).status == "cancelling"; });
    }
    // Without a store function there is nothing to write, so the job may pause directly.
    bool stored = !store_read_files;
    while (true) {
        if (stop.stop_requested()) {
            return true;
        }
        ScanJob& job = at(id);
        if (job.status == "cancelling") {
            return true;
        }
        const bool waits = is_paused(job.status) || (options_.stepped && entry && steps_ == 0);
        if (waits && !stored) {
            // Stored before the job says it is paused (or a test sees it held): the index then
            // holds every file the job has read.
            lock.unlock();
            store_read_files();
            lock.lock();
            stored = true;
            continue;
        }
        // Completes the pause that control() asked for: it becomes "paused", is announced and
        // stored just once, before the wait below.
        if (job.status == "pausing") {
            job.status = "paused";
            broadcast(stream_event("scan.paused", json::object()));
            changed(job);
            persist(job);
        }
        if (job.status == "paused") {
            job.phase = "paused";
            // Any other status ends the wait, as does a stop. The loop then decides at its top
            // whether to go on or to give up.
            wake_.wait(lock, stop, [&] { return at(id).status != "paused"; });
            continue;
        }
        if (!options_.stepped || !entry) {
            return false;
        }
        if (steps_ > 0) {
            // One step lets one call through. With two granted, two calls pass and the third waits
            // below.
            --steps_;
            return false;
        }
        // Held until a test grants a step: the page first learns how far the job got.
        job.phase = "files";
        changed(job);
        broadcast(stream_event("scan.progress", scan_progress_payload(job)));
        // Also wakes for a pause, which the next turn of the loop then handles.
        wake_.wait(lock, stop, [&] {
            const auto& status = at(id).status;
            return steps_ > 0 || status == "cancelling" || is_paused(status);
        });
    }
}

void ScanJobs::grant_steps(std::uint64_t count) {
    std::lock_guard lock(mutex_);
    // Grants add up, so steps may be given before the job asks for them.
    steps_ += count;
    wake_.notify_all();
}

// Ends a job; the caller must hold the mutex. The row is written before the terminal frame goes
// out, so a client that hears of the end finds it in the database too.
void ScanJobs::finish(ScanJob& job, std::string status) {
    job.status = std::move(status);
    job.phase = "files";
    changed(job);
    persist(job);
    // Analysis is optional and is asked for after a completed import, also one with failures, but
    // not after a failed or cancelled one.
    if (job.status == "completed" && options_.analysis) {
        options_.analysis->request(std::to_string(job.id));
    }
    broadcast(scan_terminal_frame(job));
}

void ScanJobs::changed(ScanJob& job) {
    // One counter serves all jobs: every change gets a new highest number, so a client can tell by
    // a single value that something in the list has moved.
    job.revision = ++list_revision_;
}

// Writes the changing columns only; roots, names and the request id are fixed by the insert.
// Callers hold the mutex, so the callback must never take it.
void ScanJobs::persist(const ScanJob& job) {
    store_.with([&](Database& db) {
        db.prepare("UPDATE scan_jobs SET status = ?2, files = ?3, failures_json = ?4, error = ?5,"
                   " revision = ?6 WHERE id = ?1")
            .bind(1, job.id)
            .bind(2, std::string_view(job.status))
            .bind(3, static_cast<std::int64_t>(job.files))
            .bind(4, failures_json(job.failures).dump())
            .bind(5, std::string_view(job.error))
            .bind(6, job.revision)
            .run();
    });
}

void ScanJobs::broadcast(const json& frame) {
    // Closed channels are dropped here rather than when they close. The caller's lock keeps the
    // list unchanged during the loop and gives all listeners the frames in the same order.
    std::erase_if(channels_, [](const auto& channel) { return !channel->is_open(); });
    for (const auto& channel : channels_) {
        channel->send(frame);
    }
}

} // namespace quillarby::sidecar
