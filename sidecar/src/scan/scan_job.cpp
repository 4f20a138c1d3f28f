/*
 * Turns a ScanJob into the JSON that clients see: frames for the scan stream, entries for the
 * import job list and pages of failures. The functions only read the job and keep no state, so the
 * caller must hand them a job that nobody changes meanwhile, either a copy or one under its lock.
 */
#include "scan/scan_job.h"

#include "ws/stream.h"

#include <algorithm>
#include <filesystem>

namespace quillarby::sidecar {

using nlohmann::json;

namespace {

std::string last_name(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    // A path ending in a slash has an empty file name; the whole path is shown then.
    return name.empty() ? path : name;
}

json failure_records(const ScanJob& job) {
    json list = json::array();
    for (const auto& failure : job.failures) {
        list.push_back({{"file", last_name(failure.path)},
                        {"path", failure.path},
                        {"reason", failure.reason},
                        {"stage", "scan"}});
    }
    return list;
}

// Translates the job's status for the import list. A completed job with failures gets a status of
// its own; pausing, paused, cancelling, failed and cancelled pass through unchanged.
std::string pipeline_status(const ScanJob& job) {
    if (job.status == "queued") {
        return "pipeline_queued";
    }
    if (job.status == "running") {
        return "scanning";
    }
    if (job.status == "completed" && !job.failures.empty()) {
        return "completed_with_errors";
    }
    return job.status;
}

} // namespace

// A job with one of these three statuses has no more work to do unless it is retried; "cancelling"
// still counts as running.
bool is_terminal_scan_status(const std::string& status) {
    return status == "completed" || status == "failed" || status == "cancelled";
}

json scan_progress_payload(const ScanJob& job) {
    return {
        {"stats", {{"files", job.files}}},
        {"root_total", job.roots.size()},
        {"root_index", std::max<std::size_t>(job.root_index, 1)},
        {"total", job.total},
        {"index", job.index},
        {"phase", job.phase},
        {"file", job.file},
        {"path", job.path},
        {"root", job.root},
        {"discovered", job.discovered},
        {"elapsed", job.elapsed},
        {"total_known", job.total_known},
    };
}

json scan_terminal_frame(const ScanJob& job) {
    if (job.status == "completed") {
        return stream_event("scan.done", {{"files", job.files},
                                          {"failed", job.failures.size()},
                                          {"failures", failure_records(job)}});
    }
    if (job.status == "failed") {
        return stream_event("scan.error",
                            {{"message", job.error.empty() ? "Import failed." : job.error}});
    }
    if (job.status == "cancelled") {
        return stream_event("scan.cancelled", json::object());
    }
    // A job that has not ended has no terminal frame.
    return nullptr;
}

json pipeline_job_json(const ScanJob& job) {
    const std::size_t blocked = job.failures.size();
    // The stand-in reads each file once: its waveform, analysis and indexes are ready together.
    const json counts = {
        {"ready", job.files}, {"blocked", blocked}, {"skipped", 0}, {"retry_wait", 0}};
    // A file is named as current only while the job runs; once it is pausing or paused the object
    // stays empty, though the progress part still names the last file.
    const bool working = job.status == "running" && !job.file.empty();
    json current = json::object();
    if (working) {
        current["waveform"] = {{"file", job.file}, {"path", job.path}};
    }
    return {
        {"jobId", job.id},
        {"status", pipeline_status(job)},
        {"revision", job.revision},
        {"databaseId", job.database_id},
        {"databaseName", job.database_name},
        {"roots", job.roots},
        {"pipeline",
         {{"stages",
           {{"waveform", counts}, {"dsp", counts}, {"semantic", counts}, {"structure", counts}}},
          {"scan_complete", job.scan_complete},
          {"waits", json::array()}}},
        {"progress",
         {{"stats", {{"files", job.files}}},
          {"discovered", job.discovered},
          {"file", job.file},
          {"path", job.path}}},
        {"currentFiles", current},
        {"error", job.error.empty() ? json(nullptr) : json(job.error)},
    };
}

// The cursor is the zero-based position of the first record, while ids count from 1. With five
// failures, cursor 2 and limit 2, the end is 4: ids 3 and 4 are returned and the next cursor is 4.
// That page holds id 5 and a null cursor. A cursor past the last failure gives an empty page, also
// with null.
json failure_page_json(const ScanJob& job, std::size_t cursor, std::size_t limit) {
    json records = json::array();
    const std::size_t end = std::min(job.failures.size(), cursor + limit);
    for (std::size_t i = cursor; i < end; ++i) {
        records.push_back({{"id", i + 1},
                           {"path", job.failures[i].path},
                           {"stage", "waveform"},
                           {"error_message", job.failures[i].reason},
                           {"state", "blocked"}});
    }
    return {{"records", std::move(records)},
            {"nextCursor", end < job.failures.size() ? json(end) : json(nullptr)}};
}

} // namespace quillarby::sidecar
