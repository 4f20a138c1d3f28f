#pragma once
// One import of folders (or files) into a sound database, as the scan routes and the scan stream
// report it: its state, its progress and the files that failed.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillarby::sidecar {

struct ScanFailure {
    std::string path;
    std::string reason;
};

struct ScanJob {
    std::int64_t id = 0;
    std::string request_id;
    std::int64_t database_id = 0;
    std::string database_name;
    std::vector<std::string> roots;
    /// Followed through the import job list instead of the scan stream.
    bool pipeline = false;
    /// Taken up again after the sidecar was stopped while it ran.
    bool resumed = false;
    /// "queued", "running", "pausing", "paused", "cancelling", "completed", "failed",
    /// "cancelled".
    std::string status = "queued";
    std::int64_t revision = 0;

    // Progress of the current root (1-based); index and total count its audio files.
    std::size_t root_index = 0;
    std::size_t index = 0;
    std::size_t total = 0;
    bool total_known = false;
    /// Audio files found so far, over all roots.
    std::size_t discovered = 0;
    /// Files now in the database from this job (read or found unchanged).
    std::size_t files = 0;
    /// "files" while working, "paused" while paused.
    std::string phase = "files";
    std::string file;
    std::string path;
    std::string root;
    /// Every root has been walked to its end.
    bool scan_complete = false;
    std::chrono::steady_clock::time_point started{};
    double elapsed = 0.0;

    std::vector<ScanFailure> failures;
    std::string error;
};

bool is_terminal_scan_status(const std::string& status);

/// The payload of a `scan.progress` frame.
nlohmann::json scan_progress_payload(const ScanJob& job);
/// The terminal frame (`scan.done`, `scan.error`, `scan.cancelled`), or null while the job runs.
nlohmann::json scan_terminal_frame(const ScanJob& job);
/// The job as the import job list shows it.
nlohmann::json pipeline_job_json(const ScanJob& job);
/// One page of the job's failures: `records` and `nextCursor` (null on the last page).
nlohmann::json failure_page_json(const ScanJob& job, std::size_t cursor, std::size_t limit);

} // namespace quillarby::sidecar
