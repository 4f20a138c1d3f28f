#pragma once
// One job of the tools manager (install, verify or repair) and its answer record.

#include "tools/tool_catalog.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillarby::sidecar {

enum class ToolJobKind { Install, Verify, Repair };

struct ToolJob {
    using Clock = std::chrono::steady_clock;

    std::string id;
    /// Order of creation (the jobs answer lists them in this order).
    std::int64_t seq = 0;
    ToolJobKind kind = ToolJobKind::Install;
    std::string package_id;
    std::string version;
    /// The installation it makes (install, chosen up front) or works on (verify, repair).
    std::string installation_id;
    /// "queued", "downloading", "verifying", "installing", "paused", "completed", "cancelled"
    /// or "failed".
    std::string state = "queued";
    std::uint64_t completed_bytes = 0;
    std::uint64_t total_bytes = 0;
    /// Bytes this job holds in its staging folder (counted against the quota).
    std::uint64_t staged_bytes = 0;
    std::string current_file;
    std::string error_code;
    /// "pause" or "cancel" while a worker is being asked to stop.
    std::string requested_action;
    std::vector<ToolFile> files;
    /// Where the files are copied from (install, repair).
    std::filesystem::path source_folder;
    /// True while a worker thread runs it.
    bool running = false;
    /// (time, completed bytes) over the last seconds, for the speed.
    std::deque<std::pair<Clock::time_point, std::uint64_t>> samples;

    /// Active jobs hold files or a worker: queued, downloading, verifying, installing, paused.
    bool holds_item() const;
    /// Completed, failed or cancelled.
    bool finished() const;
    /// The actions allowed now, in the order "pause", "resume", "cancel", "retry".
    std::vector<std::string> actions() const;
    /// Bytes per second over the recent samples; 0 unless it is copying or checking.
    double bytes_per_second(Clock::time_point now) const;
    void record_progress(std::uint64_t completed, Clock::time_point now);
};

/// The job as the page reads it.
nlohmann::json tool_job_json(const ToolJob& job, ToolJob::Clock::time_point now);

/// "install", "verify" or "repair" (as recorded).
std::string_view tool_job_kind_name(ToolJobKind kind);
/// The kind of a recorded name; an unknown name reads as an install.
ToolJobKind tool_job_kind_of(std::string_view name);

/// True for "pause", "resume", "cancel" and "retry".
bool is_tool_job_action(std::string_view action);

} // namespace quillarby::sidecar
