#pragma once
// The tools manager: the package catalogue, the installations it made (kept in the database,
// files under `<tools folder>/installations/<installationId>/`) and the jobs that install, verify
// and repair them. Jobs run on worker threads; every request answers at once.

#include "store/store.h"
#include "tools/tool_catalog.h"
#include "tools/tool_job.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillarby::sidecar {

struct ToolsOptions {
    /// The catalogue folder (see tool_catalog.h); empty: no packages.
    std::filesystem::path catalog_dir;
    /// Where installations and staging folders live.
    std::filesystem::path tools_dir;
    /// Bytes copied per step of a job.
    std::uint64_t chunk_bytes = 1024 * 1024;
    /// Bytes the installations and staged files may take together (tests); none: no limit but
    /// the disk's.
    std::optional<std::uint64_t> quota_bytes;
    /// Each copied chunk waits for a step granted by grant_steps (tests).
    bool stepped = false;
    unsigned workers = 2;
};

/// A refusal the page reads by its code (answered as {"detail":{"code","message"}}).
class ToolRefusal : public std::runtime_error {
public:
    ToolRefusal(unsigned status, std::string code, const std::string& message)
        : std::runtime_error(message), status_(status), code_(std::move(code)) {}
    unsigned status() const { return status_; }
    const std::string& code() const { return code_; }

private:
    unsigned status_;
    std::string code_;
};

/// Something the request named does not exist (answered 404 with the error envelope).
class ToolNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ToolInstallation {
    std::string id;
    std::string package_id;
    std::string version;
    /// "installed" or "corrupt".
    std::string status;
    std::uint64_t size_bytes = 0;
    std::vector<ToolFile> files;
};

class ToolsManager {
public:
    /// Reads the catalogue and the installations, clears staging left by an earlier run and
    /// marks installations whose folder is gone as corrupt. Notes go to `notices`.
    ToolsManager(Store& store, ToolsOptions options, std::vector<std::string>& notices);
    /// Stops the workers; a job that was running is left paused.
    ~ToolsManager();
    ToolsManager(const ToolsManager&) = delete;
    ToolsManager& operator=(const ToolsManager&) = delete;

    void start();

    nlohmann::json catalog();
    /// Rereads the catalogue folder; a manifest that cannot be read keeps the old catalogue and
    /// is refused with "catalog_cache_invalid".
    nlohmann::json refresh_catalog();
    nlohmann::json jobs();
    nlohmann::json installations();

    nlohmann::json install(const std::string& package_id, const std::string& version);
    /// "pause", "resume", "cancel" or "retry"; a running job is asked to stop between chunks and
    /// the answer waits briefly for it.
    nlohmann::json job_action(const std::string& job_id, const std::string& action);
    /// "verify" or "repair".
    nlohmann::json installation_action(const std::string& installation_id,
                                       const std::string& action);
    /// Removes the installation's folder and record, and the finished jobs of its item.
    void remove_installation(const std::string& installation_id);

    /// Lets stepped jobs copy `count` more chunks.
    void grant_steps(std::uint64_t count);

    std::filesystem::path installation_folder(const std::string& installation_id) const;
    std::filesystem::path staging_folder(const std::string& job_id) const;

private:
    class JobControl;

    void work();
    void run(const std::shared_ptr<ToolJob>& job);
    void run_copy(const std::shared_ptr<ToolJob>& job);
    void run_check(const std::shared_ptr<ToolJob>& job);
    /// Ends a run that was interrupted or failed; true when it did end it.
    bool end_early(const std::shared_ptr<ToolJob>& job, const struct TransferOutcome& outcome);
    void fail(const std::shared_ptr<ToolJob>& job, const std::string& code);
    bool publish(const std::shared_ptr<ToolJob>& job);

    // Everything below is guarded by mutex_.
    std::shared_ptr<ToolJob> find_job(const std::string& id) const;
    ToolInstallation* find_installation(const std::string& id);
    ToolInstallation* installation_of(const std::string& package_id, const std::string& version);
    bool item_busy(const std::string& package_id, const std::string& version) const;
    void drop_finished_jobs(const std::string& package_id, const std::string& version);
    std::shared_ptr<ToolJob> add_job(ToolJob job);
    /// Sets the state and records the job for the next start.
    void set_state(ToolJob& job, std::string state);
    void save_job(const ToolJob& job);
    void forget_job(const std::string& job_id);
    /// Reads the recorded jobs; work that was going on is left paused.
    void load_jobs();
    void enqueue(const std::shared_ptr<ToolJob>& job);
    std::uint64_t used_bytes() const;
    void remove_staging(const std::string& job_id);
    nlohmann::json catalog_json() const;
    nlohmann::json job_json(const ToolJob& job) const;
    void store_installation(const ToolInstallation& installation);
    void store_status(const ToolInstallation& installation);

    Store& store_;
    const ToolsOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    ToolCatalog catalog_;
    std::vector<ToolInstallation> installations_;
    std::vector<std::shared_ptr<ToolJob>> jobs_;
    std::deque<std::string> queue_;
    std::uint64_t steps_ = 0;
    std::int64_t next_seq_ = 1;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace quillarby::sidecar
