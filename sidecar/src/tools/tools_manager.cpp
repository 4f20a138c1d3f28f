/*
 * Runs install, verify and repair jobs on worker threads and answers requests about them. A
 * request adds or changes a job under mutex_ and puts its id in queue_; work() takes the id, and
 * run() sends the job through copying, checking and publish(), or through checking alone. File
 * work runs without the mutex and comes back through JobControl, which reports progress and passes
 * on stop requests. Job states and installations are also written to the store, from which the
 * constructor rebuilds them, so start() is to be called only after construction.
 */
#include "tools/tools_manager.h"

#include "tools/tool_paths.h"
#include "tools/tool_transfer.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <openssl/rand.h>
#include <system_error>

namespace quillarby::sidecar {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// How long an action waits for a running job to stop between chunks.
constexpr auto kStopWait = std::chrono::seconds(5);

// Eight random bytes become 16 hex digits after the prefix. The ids serve as folder names under
// "staging" and "installations", so they must not repeat.
std::string random_id(std::string_view prefix) {
    std::array<unsigned char, 8> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("the random source failed");
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id(prefix);
    for (const auto byte : bytes) {
        id.push_back(kDigits[byte >> 4]);
        id.push_back(kDigits[byte & 0xf]);
    }
    return id;
}

std::uint64_t size_of(const std::vector<ToolFile>& files) {
    std::uint64_t total = 0;
    for (const auto& file : files) {
        total += file.size_bytes;
    }
    return total;
}

// Errors are dropped: a folder that cannot be removed now stays behind, and the constructor tries
// again at the next start if nothing claims it.
void remove_tree(const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// Gives 0 for a folder that does not exist, since the iterator then reports an error and the loop
// does not start.
std::uint64_t folder_bytes(const fs::path& folder) {
    std::uint64_t total = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error)) {
            total += it->file_size(error);
        }
    }
    return total;
}

} // namespace

/// Connects a job's file work to the manager: steps, stop requests, quota and progress.
class ToolsManager::JobControl final : public TransferControl {
public:
    JobControl(ToolsManager& manager, std::shared_ptr<ToolJob> job)
        : manager_(manager), job_(std::move(job)) {}

    // Waits only in stepped mode with no steps left; otherwise the condition holds at once. A stop
    // or a requested action also ends the wait, so a job held between steps can still be paused or
    // cancelled.
    Interruption before_chunk() override {
        std::unique_lock lock(manager_.mutex_);
        manager_.changed_.wait(lock, [&] {
            return manager_.stopping_ || !job_->requested_action.empty() ||
                   !manager_.options_.stepped || manager_.steps_ > 0;
        });
        const auto why = pending();
        // A step is used up only when a chunk will really be copied. steps_ belongs to the
        // manager, so jobs running side by side share it: two granted steps allow two chunks in
        // all.
        if (why == Interruption::None && manager_.options_.stepped) {
            --manager_.steps_;
        }
        return why;
    }

    Interruption interruption() override {
        std::lock_guard lock(manager_.mutex_);
        return pending();
    }

    bool has_room(std::uint64_t bytes) override {
        {
            std::lock_guard lock(manager_.mutex_);
            // used_bytes() already includes what this job has staged, so only the new chunk is
            // added. With a quota of 1000 and 900 used, a chunk of 100 passes and one of 101 does
            // not. Without a quota only the disk limits the job.
            if (manager_.options_.quota_bytes &&
                manager_.used_bytes() + bytes > *manager_.options_.quota_bytes) {
                return false;
            }
        }
        std::error_code error;
        const auto space = fs::space(manager_.options_.tools_dir, error);
        // If the free space cannot be read the copy goes on, and a full disk then shows up as a
        // failed write.
        return error || space.available >= bytes;
    }

    void progress(std::uint64_t completed, const std::string& current_file,
                  std::uint64_t staged) override {
        std::lock_guard lock(manager_.mutex_);
        job_->completed_bytes = completed;
        job_->current_file = current_file;
        // The check that follows a copy reports 0 staged bytes although the files are still there.
        // Taking that value would drop them from the quota while the job is verifying.
        if (job_->state == "downloading") {
            job_->staged_bytes = staged;
        }
        job_->record_progress(completed, ToolJob::Clock::now());
    }

private:
    // The caller must hold mutex_, which guards both values read here. Stopping comes first, so at
    // shutdown a job ends as paused whatever was asked of it.
    Interruption pending() const {
        if (manager_.stopping_) {
            return Interruption::Stop;
        }
        if (job_->requested_action == "pause") {
            return Interruption::Pause;
        }
        if (job_->requested_action == "cancel") {
            return Interruption::Cancel;
        }
        return Interruption::None;
    }

    ToolsManager& manager_;
    std::shared_ptr<ToolJob> job_;
};

// Rebuilds the state from the store and the disk before a worker exists, which is why nothing here
// takes mutex_. A catalogue that cannot be read becomes a notice, and existing installations
// remain usable.
ToolsManager::ToolsManager(Store& store, ToolsOptions options, std::vector<std::string>& notices)
    : store_(store), options_(std::move(options)) {
    auto read = read_tool_catalog(options_.catalog_dir);
    if (auto* problem = std::get_if<std::string>(&read)) {
        notices.push_back("tool catalogue unavailable: " + *problem);
        catalog_.folder = options_.catalog_dir;
    } else {
        catalog_ = std::move(std::get<ToolCatalog>(read));
        notices.insert(notices.end(), catalog_.notices.begin(), catalog_.notices.end());
    }

    std::error_code error;
    fs::create_directories(options_.tools_dir / "installations", error);
    if (error) {
        notices.push_back("cannot create the tools folder " + options_.tools_dir.string() + ": " +
                          error.message());
    }

    installations_ = store_.with([](Database& db) {
        std::vector<ToolInstallation> found;
        auto select = db.prepare("SELECT installation_id, package_id, version, status, size_bytes, "
                                 "files_json FROM tool_installations ORDER BY installed_at");
        while (select.step()) {
            ToolInstallation installation;
            installation.id = select.column_text(0);
            installation.package_id = select.column_text(1);
            installation.version = select.column_text(2);
            installation.status = select.column_text(3);
            installation.size_bytes = static_cast<std::uint64_t>(select.column_int64(4));
            // Parsing is told not to throw; unreadable text gives a discarded value, which
            // tool_files_from_json() turns into an empty list.
            installation.files =
                tool_files_from_json(json::parse(select.column_text(5), nullptr, false));
            found.push_back(std::move(installation));
        }
        return found;
    });
    // A record whose folder is gone is kept as "corrupt" rather than dropped, so that a repair can
    // still fill it again.
    for (auto& installation : installations_) {
        if (!fs::is_directory(installation_folder(installation.id)) &&
            installation.status != "corrupt") {
            installation.status = "corrupt";
            store_status(installation);
        }
    }
    load_jobs();
    // Staged files of jobs that are gone (and folders a repair set aside) are left-overs.
    for (const auto& entry : fs::directory_iterator(options_.tools_dir / "staging", error)) {
        // Relies on load_jobs() having turned interrupted jobs into paused ones; run earlier, this
        // loop would delete the files they are to resume from. A folder set aside by a repair is
        // named after the job plus "-replaced", matches no job and is removed.
        const auto job = find_job(entry.path().filename().string());
        if (!job || job->state != "paused" || job->kind == ToolJobKind::Verify) {
            remove_tree(entry.path());
        }
    }
    // Folders without a record were left by an installation that did not finish.
    for (const auto& entry : fs::directory_iterator(options_.tools_dir / "installations", error)) {
        const auto name = entry.path().filename().string();
        if (!find_installation(name)) {
            remove_tree(entry.path());
        }
    }
}

// The flag is set under the mutex so that a thread about to wait cannot miss it. Workers in the
// middle of a file stop at the next chunk and leave their jobs paused, so join() waits for about
// one chunk of work each.
ToolsManager::~ToolsManager() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
}

// Restores the jobs in order of creation and settles what the last run left open. Finished jobs
// come back as they were, so that they can still be listed and, if failed, retried.
void ToolsManager::load_jobs() {
    jobs_ = store_.with([](Database& db) {
        std::vector<std::shared_ptr<ToolJob>> found;
        auto select = db.prepare("SELECT job_id, seq, kind, package_id, version, installation_id, "
                                 "state, completed_bytes, total_bytes, error_code, files_json, "
                                 "source_folder FROM tool_jobs ORDER BY seq");
        while (select.step()) {
            auto job = std::make_shared<ToolJob>();
            job->id = select.column_text(0);
            job->seq = select.column_int64(1);
            job->kind = tool_job_kind_of(select.column_text(2));
            job->package_id = select.column_text(3);
            job->version = select.column_text(4);
            job->installation_id = select.column_text(5);
            job->state = select.column_text(6);
            job->completed_bytes = static_cast<std::uint64_t>(select.column_int64(7));
            job->total_bytes = static_cast<std::uint64_t>(select.column_int64(8));
            job->error_code = select.column_text(9);
            job->files = tool_files_from_json(json::parse(select.column_text(10), nullptr, false));
            job->source_folder = select.column_text(11);
            found.push_back(std::move(job));
        }
        return found;
    });
    for (const auto& job : jobs_) {
        // Numbering goes on after the highest stored value: with 3 and 7 loaded, the next job gets
        // 8.
        next_seq_ = std::max(next_seq_, job->seq + 1);
        // Work that was going on when the sidecar stopped waits for a resume.
        if (job->holds_item() && job->state != "paused" && job->state != "failed") {
            set_state(*job, "paused");
        }
        // staged_bytes is not part of the stored record, so it is measured from the folder.
        // Without this a paused job's files would be missing from the quota.
        if (job->state == "paused" && job->kind != ToolJobKind::Verify) {
            job->staged_bytes = folder_bytes(staging_folder(job->id));
        }
    }
}

void ToolsManager::start() {
    // A setting of 0 workers still starts one, as queued jobs would otherwise never run.
    for (unsigned i = 0; i < std::max(1u, options_.workers); ++i) {
        workers_.emplace_back([this] { work(); });
    }
}

fs::path ToolsManager::installation_folder(const std::string& installation_id) const {
    return options_.tools_dir / "installations" / installation_id;
}

fs::path ToolsManager::staging_folder(const std::string& job_id) const {
    return options_.tools_dir / "staging" / job_id;
}

// Requests

json ToolsManager::catalog() {
    std::lock_guard lock(mutex_);
    return catalog_json();
}

// Reads the folder before taking mutex_, so a slow disk does not hold up other requests or running
// jobs. On failure the previous catalogue stays. Jobs already made are not touched by the swap,
// since they hold their own file list and source folder.
json ToolsManager::refresh_catalog() {
    auto read = read_tool_catalog(options_.catalog_dir);
    if (auto* problem = std::get_if<std::string>(&read)) {
        throw ToolRefusal(503, "catalog_cache_invalid",
                          "The tool catalogue could not be read: " + *problem);
    }
    std::lock_guard lock(mutex_);
    catalog_ = std::move(std::get<ToolCatalog>(read));
    return catalog_json();
}

json ToolsManager::jobs() {
    std::lock_guard lock(mutex_);
    json list = json::array();
    for (const auto& job : jobs_) {
        list.push_back(job_json(*job));
    }
    return {{"jobs", std::move(list)}};
}

json ToolsManager::installations() {
    std::lock_guard lock(mutex_);
    json list = json::array();
    for (const auto& installation : installations_) {
        list.push_back({{"installationId", installation.id},
                        {"packageId", installation.package_id},
                        {"version", installation.version},
                        {"status", installation.status},
                        {"sizeBytes", installation.size_bytes}});
    }
    return {{"installations", std::move(list)}};
}

// The checks run from catalogue to names, and nothing changes until they have all passed. The lock
// is held throughout: it keeps `package` valid and prevents two requests from both finding the
// version free.
json ToolsManager::install(const std::string& package_id, const std::string& version) {
    std::lock_guard lock(mutex_);
    const auto* package = catalog_.find(package_id, version);
    if (!package) {
        throw ToolNotFound("No package " + package_id + " " + version + " in the catalogue.");
    }
    if (!package->download_available) {
        throw ToolRefusal(409, "source_unavailable", "This package cannot be downloaded yet.");
    }
    if (item_busy(package_id, version)) {
        throw ToolRefusal(409, "job_in_progress", "A task for this version is still open.");
    }
    // The status does not matter here: a "corrupt" installation also blocks a new install and has
    // to be repaired or removed first.
    if (installation_of(package_id, version)) {
        throw ToolRefusal(409, "already_installed", "This version is already installed.");
    }
    if (!is_safe_name_part(package_id) || !is_safe_name_part(version)) {
        throw ToolRefusal(409, "unsafe_path", "The package's folder name is not safe.");
    }
    drop_finished_jobs(package_id, version);
    ToolJob job;
    job.kind = ToolJobKind::Install;
    job.package_id = package_id;
    job.version = version;
    // Chosen now and stored with the job, so a resume after a restart publishes to the same folder
    // name.
    job.installation_id = random_id("inst-");
    job.files = package->files;
    job.total_bytes = package->download_bytes();
    job.source_folder = catalog_.package_folder(*package);
    const auto added = add_job(std::move(job));
    enqueue(added);
    return job_json(*added);
}

// ToolJob::actions() decides what is allowed. That leaves two cases for pause and cancel: a
// running job must be asked to stop, while an idle one can be changed on the spot.
json ToolsManager::job_action(const std::string& job_id, const std::string& action) {
    std::unique_lock lock(mutex_);
    const auto job = find_job(job_id);
    if (!job) {
        throw ToolNotFound("No tool job " + job_id + ".");
    }
    const auto allowed = job->actions();
    if (std::find(allowed.begin(), allowed.end(), action) == allowed.end()) {
        throw ToolRefusal(409, "action_unavailable",
                          "The job cannot " + action + " while it is " + job->state + ".");
    }
    if (action == "pause" || action == "cancel") {
        if (job->running) {
            job->requested_action = action;
            changed_.notify_all();
            // The wait releases mutex_, which the worker needs to finish. After five seconds the
            // answer goes out anyway; it then still carries requestedAction and offers no actions.
            changed_.wait_for(lock, kStopWait, [&] { return !job->running; });
        } else if (action == "pause") {
            set_state(*job, "paused");
        } else {
            // A cancelled job's id may still be in queue_. It is not searched for, because work()
            // passes over entries whose state is no longer "queued".
            remove_staging(job->id);
            job->staged_bytes = 0;
            job->error_code.clear();
            set_state(*job, "cancelled");
        }
    } else if (action == "resume") {
        // The staged files stay, and copy_tool_files() measures them again to find where to go on.
        // A verification has no such files and starts over.
        set_state(*job, "queued");
        enqueue(job);
    } else { // retry: from the start
        // Unlike a resume, a retry gives up what was staged, so the counters and the old error go
        // with it before set_state() writes the record.
        remove_staging(job->id);
        job->completed_bytes = 0;
        job->staged_bytes = 0;
        job->error_code.clear();
        job->current_file.clear();
        job->samples.clear();
        set_state(*job, "queued");
        enqueue(job);
    }
    return job_json(*job);
}

// Both kinds of job work from the file list stored with the installation, not from the present
// catalogue. A repair thus restores what was installed, and a source that has changed since then
// fails the check.
json ToolsManager::installation_action(const std::string& installation_id,
                                       const std::string& action) {
    std::lock_guard lock(mutex_);
    const auto* installation = find_installation(installation_id);
    if (!installation) {
        throw ToolNotFound("No tool installation " + installation_id + ".");
    }
    if (item_busy(installation->package_id, installation->version)) {
        throw ToolRefusal(409, "job_in_progress", "A task for this version is still open.");
    }
    ToolJob job;
    job.package_id = installation->package_id;
    job.version = installation->version;
    job.installation_id = installation->id;
    job.files = installation->files;
    job.total_bytes = size_of(job.files);
    // Any action other than "verify" is taken as a repair, so the caller must let only these two
    // through.
    if (action == "verify") {
        job.kind = ToolJobKind::Verify;
    } else {
        const auto* package = catalog_.find(installation->package_id, installation->version);
        if (!package || !package->download_available) {
            throw ToolRefusal(409, "source_unavailable",
                              "This version cannot be downloaded again for a repair.");
        }
        job.kind = ToolJobKind::Repair;
        job.source_folder = catalog_.package_folder(*package);
    }
    drop_finished_jobs(job.package_id, job.version);
    const auto added = add_job(std::move(job));
    enqueue(added);
    return job_json(*added);
}

// Files go first, then the record, then the entry in memory. If the files cannot be removed the
// record stays and the request can be repeated; if the process ends in between, the next start
// marks the installation "corrupt".
void ToolsManager::remove_installation(const std::string& installation_id) {
    std::lock_guard lock(mutex_);
    const auto* installation = find_installation(installation_id);
    if (!installation) {
        throw ToolNotFound("No tool installation " + installation_id + ".");
    }
    if (item_busy(installation->package_id, installation->version)) {
        throw ToolRefusal(409, "job_in_progress", "A task for this version is still open.");
    }
    std::error_code error;
    fs::remove_all(installation_folder(installation->id), error);
    if (error) {
        throw ToolRefusal(500, "storage_error",
                          "The installation's files could not be removed: " + error.message());
    }
    store_.with([&](Database& db) {
        db.prepare("DELETE FROM tool_installations WHERE installation_id = ?1")
            .bind(1, installation->id)
            .run();
    });
    drop_finished_jobs(installation->package_id, installation->version);
    // Must come last: `installation` points into this vector and is no longer valid afterwards.
    // For the same reason the comparison uses the parameter and not the pointer.
    std::erase_if(installations_, [&](const auto& item) { return item.id == installation_id; });
}

void ToolsManager::grant_steps(std::uint64_t count) {
    {
        std::lock_guard lock(mutex_);
        steps_ += count;
    }
    changed_.notify_all();
}

// Workers

void ToolsManager::work() {
    // The mutex is held except while waiting and during run(). Every worker goes through this loop
    // until stopping_ is set; jobs still queued then keep that state and are loaded as paused at
    // the next start.
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        const auto job = find_job(queue_.front());
        queue_.pop_front();
        // An id can be in the queue more than once, for example after a pause and a resume before
        // any worker was free. The first entry moves the job out of "queued", and the next one is
        // skipped here.
        if (!job || job->state != "queued" || job->running) {
            continue;
        }
        // Set before the lock is released, so that job_action() sees a worker on the job and asks
        // it to stop instead of removing its files.
        job->running = true;
        lock.unlock();
        try {
            run(job);
        } catch (const std::exception&) {
            // Catches what the file work or the store throws. The exception must not leave the
            // thread, as that would end the process, and the job needs a final state so that it
            // does not block its version.
            fail(job, "storage_error");
        }
        lock.lock();
        // run() has already set the job's next state, so clearing `running` is what tells
        // job_action() that the stop is complete. The request is cleared along with it, or it
        // would stop the job again on its next run.
        job->running = false;
        job->requested_action.clear();
        job->samples.clear();
        // Resumed between its pause and this point: its queue entry was passed over.
        if (job->state == "queued") {
            queue_.push_back(job->id);
        }
        changed_.notify_all();
    }
}

void ToolsManager::run(const std::shared_ptr<ToolJob>& job) {
    if (job->kind == ToolJobKind::Verify) {
        run_check(job);
    } else {
        run_copy(job);
    }
}

// True means that the job has its new state and the caller must return at once. Errors are handled
// before the lock is taken, because fail() takes mutex_ itself.
bool ToolsManager::end_early(const std::shared_ptr<ToolJob>& job, const TransferOutcome& outcome) {
    if (outcome.finished()) {
        return false;
    }
    if (!outcome.error_code.empty()) {
        fail(job, outcome.error_code);
        return true;
    }
    std::lock_guard lock(mutex_);
    if (outcome.interruption == Interruption::Cancel) {
        remove_staging(job->id);
        job->staged_bytes = 0;
        set_state(*job, "cancelled");
    } else {
        // Paused, or the sidecar is stopping: the staged files stay for a resume.
        set_state(*job, "paused");
    }
    return true;
}

// Call it without mutex_. Staged files are removed, so a failed job holds no quota and a retry
// begins from nothing. The code is set before set_state(), which stores both together.
void ToolsManager::fail(const std::shared_ptr<ToolJob>& job, const std::string& code) {
    std::lock_guard lock(mutex_);
    if (job->kind != ToolJobKind::Verify) {
        remove_staging(job->id);
        job->staged_bytes = 0;
    }
    job->error_code = code;
    set_state(*job, "failed");
}

// Takes an install or a repair through "downloading", "verifying" and "installing". The lock is
// taken only for the state changes, and each stage goes on only if end_early() finds the one
// before it finished.
void ToolsManager::run_copy(const std::shared_ptr<ToolJob>& job) {
    {
        std::lock_guard lock(mutex_);
        set_state(*job, "downloading");
    }
    const auto staging = staging_folder(job->id);
    std::error_code error;
    fs::create_directories(staging, error);
    if (error) {
        fail(job, "storage_error");
        return;
    }
    JobControl control(*this, job);
    if (end_early(job, copy_tool_files(job->source_folder, job->files, staging,
                                       options_.chunk_bytes, control))) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        set_state(*job, "verifying");
    }
    // The check reads the staged copy, not the source. That covers bytes kept from an earlier run
    // as well, which the copy itself accepts by length alone.
    std::vector<std::string> damaged;
    if (end_early(job,
                  check_tool_files(staging, job->files, options_.chunk_bytes, control, damaged))) {
        return;
    }
    if (!damaged.empty()) {
        fail(job, "integrity_failed");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        job->current_file.clear();
        // From here until the end no action is offered and the version counts as busy, so no
        // request can touch the two folders while publish() moves them.
        set_state(*job, "installing");
    }
    if (!publish(job)) {
        fail(job, "storage_error");
        return;
    }
    std::lock_guard lock(mutex_);
    // The staging folder has become the installation, whose size is counted there, so its bytes no
    // longer belong to the job.
    job->completed_bytes = job->total_bytes;
    job->staged_bytes = 0;
    set_state(*job, "completed");
}

// Moves the checked folder into place by renaming, so the installation appears whole and not file
// by file. False means that it did not happen, and run_copy() then fails the job.
bool ToolsManager::publish(const std::shared_ptr<ToolJob>& job) {
    const auto staging = staging_folder(job->id);
    const auto target = installation_folder(job->installation_id);
    std::error_code error;
    if (job->kind == ToolJobKind::Repair) {
        // The damaged folder goes aside first, so that a failed swap leaves one whole copy.
        const auto aside = staging_folder(job->id + "-replaced");
        fs::rename(target, aside, error);
        // A failed rename is accepted when there was no folder to move, as for an installation
        // that lost its files. If the folder is still there, the swap must not go on.
        if (error && fs::exists(target)) {
            return false;
        }
        fs::rename(staging, target, error);
        if (error) {
            // Puts the old folder back. The installation is then as it was before the repair, and
            // its stored status has not been touched.
            fs::rename(aside, target, error);
            return false;
        }
        remove_tree(aside);
        std::lock_guard lock(mutex_);
        if (auto* installation = find_installation(job->installation_id)) {
            installation->status = "installed";
            store_status(*installation);
        }
        return true;
    }
    fs::rename(staging, target, error);
    if (error) {
        return false;
    }
    ToolInstallation installation{job->installation_id, job->package_id,  job->version,
                                  "installed",          job->total_bytes, job->files};
    // The folder is in place before the record is written. If writing fails, the folder is removed
    // again, so none stays without a record; if the process ends in between, the next start
    // removes it.
    std::lock_guard lock(mutex_);
    try {
        store_installation(installation);
    } catch (const std::exception&) {
        remove_tree(target);
        return false;
    }
    installations_.push_back(std::move(installation));
    return true;
}

// Checks the installation folder itself and does not change its files. Only the status and the
// job's outcome come from it; a cancelled or paused check leaves the status as it was.
void ToolsManager::run_check(const std::shared_ptr<ToolJob>& job) {
    {
        std::lock_guard lock(mutex_);
        set_state(*job, "verifying");
    }
    JobControl control(*this, job);
    std::vector<std::string> damaged;
    if (end_early(job, check_tool_files(installation_folder(job->installation_id), job->files,
                                        options_.chunk_bytes, control, damaged))) {
        return;
    }
    std::lock_guard lock(mutex_);
    auto* installation = find_installation(job->installation_id);
    if (installation) {
        // Works in both directions: a "corrupt" installation whose files all match again goes back
        // to "installed".
        installation->status = damaged.empty() ? "installed" : "corrupt";
        store_status(*installation);
    }
    job->current_file.clear();
    if (damaged.empty()) {
        set_state(*job, "completed");
    } else {
        // Set before set_state(), so the stored record has the reason. The job ends as "failed"
        // although the check itself ran through, which leaves a retry open.
        job->error_code = "integrity_failed";
        set_state(*job, "failed");
    }
}

// Bookkeeping (mutex_ held)

std::shared_ptr<ToolJob> ToolsManager::find_job(const std::string& id) const {
    for (const auto& job : jobs_) {
        if (job->id == id) {
            return job;
        }
    }
    return nullptr;
}

// The pointer leads into installations_, so use it only under mutex_ and not after an entry has
// been added or erased.
ToolInstallation* ToolsManager::find_installation(const std::string& id) {
    for (auto& installation : installations_) {
        if (installation.id == id) {
            return &installation;
        }
    }
    return nullptr;
}

// Looks up by package and version instead of by id; install() uses it to keep one installation for
// each version.
ToolInstallation* ToolsManager::installation_of(const std::string& package_id,
                                                const std::string& version) {
    for (auto& installation : installations_) {
        if (installation.package_id == package_id && installation.version == version) {
            return &installation;
        }
    }
    return nullptr;
}

// A paused job counts as busy, so its version stays closed until the job is resumed to its end or
// cancelled. A failed job blocks only until its worker has let go of it.
bool ToolsManager::item_busy(const std::string& package_id, const std::string& version) const {
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const auto& job) {
        return job->package_id == package_id && job->version == version &&
               // A completed job's worker only tidies up after its last step: the item is
               // free from the moment the job says so.
               (job->holds_item() || (job->running && job->state != "completed"));
    });
}

// Clears the old jobs of a version before a new one is added, so they do not pile up in the list.
// One that still has a worker is kept, because work() has yet to clean up after it.
void ToolsManager::drop_finished_jobs(const std::string& package_id, const std::string& version) {
    std::erase_if(jobs_, [&](const auto& job) {
        const bool drop = job->package_id == package_id && job->version == version &&
                          job->finished() && !job->running;
        if (drop) {
            forget_job(job->id);
        }
        return drop;
    });
}

// The id is drawn first, so a failing random source throws before the list or the numbering has
// changed. The job is stored as "queued", but the caller still has to enqueue() it.
std::shared_ptr<ToolJob> ToolsManager::add_job(ToolJob job) {
    job.id = random_id("job-");
    job.seq = next_seq_++;
    jobs_.push_back(std::make_shared<ToolJob>(std::move(job)));
    save_job(*jobs_.back());
    return jobs_.back();
}

// Writes the whole record, not just the state. Callers therefore set error_code and the byte
// counts first; changed afterwards, they would be stored only with the next state.
void ToolsManager::set_state(ToolJob& job, std::string state) {
    job.state = std::move(state);
    save_job(job);
}

// Progress is not written chunk by chunk, so completed_bytes in the store is the value at the last
// state change. The staged size, current file, pending request and speed samples are not stored at
// all.
void ToolsManager::save_job(const ToolJob& job) {
    try {
        store_.with([&](Database& db) {
            db.prepare("INSERT OR REPLACE INTO tool_jobs (job_id, seq, kind, package_id, version, "
                       "installation_id, state, completed_bytes, total_bytes, error_code, "
                       "files_json, source_folder) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)")
                .bind(1, job.id)
                .bind(2, job.seq)
                .bind(3, tool_job_kind_name(job.kind))
                .bind(4, job.package_id)
                .bind(5, job.version)
                .bind(6, job.installation_id)
                .bind(7, job.state)
                .bind(8, static_cast<std::int64_t>(job.completed_bytes))
                .bind(9, static_cast<std::int64_t>(job.total_bytes))
                .bind(10, job.error_code)
                .bind(11, tool_files_json(job.files).dump())
                .bind(12, job.source_folder.string())
                .run();
        });
    } catch (const std::exception& error) {
        // The job goes on; only its record for the next start is behind.
        std::cerr << "quillarby-sidecar: cannot record tool job " << job.id << ": " << error.what()
                  << std::endl;
    }
}

void ToolsManager::forget_job(const std::string& job_id) {
    try {
        store_.with([&](Database& db) {
            db.prepare("DELETE FROM tool_jobs WHERE job_id = ?1").bind(1, job_id).run();
        });
    } catch (const std::exception& error) {
        std::cerr << "quillarby-sidecar: cannot forget tool job " << job_id << ": " << error.what()
                  << std::endl;
    }
}

// Wakes all waiting threads, because workers, jobs held between steps and requests waiting for a
// stop share one condition variable. Waking a single thread could pick one that has no use for the
// change.
void ToolsManager::enqueue(const std::shared_ptr<ToolJob>& job) {
    queue_.push_back(job->id);
    changed_.notify_all();
}

// Adds installed sizes and staged bytes: installations of 300 and 200 with 50 staged give 550.
// During a repair both the installed copy and the new one count, since both are on disk.
std::uint64_t ToolsManager::used_bytes() const {
    std::uint64_t used = 0;
    for (const auto& installation : installations_) {
        used += installation.size_bytes;
    }
    for (const auto& job : jobs_) {
        used += job->staged_bytes;
    }
    return used;
}

void ToolsManager::remove_staging(const std::string& job_id) {
    remove_tree(staging_folder(job_id));
}

// Joins the catalogue with the installations under mutex_. A package without an installation keeps
// "not_managed" and has no installationId; one that is installed shows the installation's own
// status, "corrupt" included.
json ToolsManager::catalog_json() const {
    json packages = json::array();
    for (const auto& package : catalog_.packages) {
        json entry = {
            {"packageId", package.package_id},
            {"version", package.version},
            {"name", package.name},
            {"publisher", package.publisher},
            {"descriptionEn", package.description_en},
            {"descriptionZh", package.description_zh},
            {"capability", package.capability},
            {"downloadBytes", package.download_bytes()},
            {"downloadAvailable", package.download_available},
            {"installationStatus", "not_managed"},
            {"files", tool_files_json(package.files)},
            {"assessment",
             {{"status", package.assessment_status}, {"reasons", package.assessment_reasons}}},
        };
        for (const auto& installation : installations_) {
            if (installation.package_id == package.package_id &&
                installation.version == package.version) {
                entry["installationStatus"] = installation.status;
                entry["installationId"] = installation.id;
            }
        }
        packages.push_back(std::move(entry));
    }
    return {{"packages", std::move(packages)}, {"refreshAvailable", catalog_.refresh_available}};
}

json ToolsManager::job_json(const ToolJob& job) const {
    return tool_job_json(job, ToolJob::Clock::now());
}

// Lets store errors through, unlike save_job(): publish() depends on the exception to take the
// folder away again.
void ToolsManager::store_installation(const ToolInstallation& installation) {
    store_.with([&](Database& db) {
        db.prepare("INSERT INTO tool_installations (installation_id, package_id, version, status, "
                   "size_bytes, files_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
            .bind(1, installation.id)
            .bind(2, installation.package_id)
            .bind(3, installation.version)
            .bind(4, installation.status)
            .bind(5, static_cast<std::int64_t>(installation.size_bytes))
            .bind(6, tool_files_json(installation.files).dump())
            .run();
    });
}

// Writes the status alone and also lets errors through. In a running job they reach work(), which
// fails the job with "storage_error".
void ToolsManager::store_status(const ToolInstallation& installation) {
    store_.with([&](Database& db) {
        db.prepare("UPDATE tool_installations SET status = ?2 WHERE installation_id = ?1")
            .bind(1, installation.id)
            .bind(2, installation.status)
            .run();
    });
}

} // namespace quillarby::sidecar
