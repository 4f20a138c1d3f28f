/*
 * Holds the rules of a single job that need no lock or storage of their own: which actions its
 * state allows, how fast it moves, and how it is written as JSON. The state text drives these
 * answers, and actions() gives nothing while a stop request is pending. record_progress() feeds
 * the samples that bytes_per_second() reads.
 */
#include "tools/tool_job.h"

#include <algorithm>
#include <array>

namespace quillarby::sidecar {

namespace {

constexpr auto kSpeedWindow = std::chrono::seconds(2);

} // namespace

bool ToolJob::holds_item() const {
    return !finished();
}

bool ToolJob::finished() const {
    return state == "completed" || state == "failed" || state == "cancelled";
}

// "installing" falls through to the empty list, so a job can be neither paused nor cancelled while
// its folder is being moved into place.
std::vector<std::string> ToolJob::actions() const {
    if (!requested_action.empty()) {
        return {};
    }
    if (state == "queued" || state == "downloading") {
        return {"pause", "cancel"};
    }
    if (state == "verifying") {
        return {"cancel"};
    }
    if (state == "paused") {
        return {"resume", "cancel"};
    }
    if (state == "failed") {
        return {"cancel", "retry"};
    }
    return {};
}

// Average between the oldest and newest sample. It drops to 0 once the newest is more than two
// seconds old, so a stalled job does not keep showing its last speed.
double ToolJob::bytes_per_second(Clock::time_point now) const {
    if (!running || (state != "downloading" && state != "verifying") || samples.size() < 2 ||
        now - samples.back().first > kSpeedWindow) {
        return 0.0;
    }
    const auto& [first_time, first_bytes] = samples.front();
    const auto& [last_time, last_bytes] = samples.back();
    const double seconds = std::chrono::duration<double>(last_time - first_time).count();
    if (seconds <= 0.0 || last_bytes < first_bytes) {
        return 0.0;
    }
    return static_cast<double>(last_bytes - first_bytes) / seconds;
}

// A falling count means a new pass has begun, as when checking follows copying, so the old samples
// go. Two samples are kept even when old, since a speed needs a pair: with samples at 0 s, 1 s and
// 2.5 s, the first is dropped and the speed spans 1.5 s.
void ToolJob::record_progress(std::uint64_t completed, Clock::time_point now) {
    if (!samples.empty() && completed < samples.back().second) {
        samples.clear();
    }
    samples.emplace_back(now, completed);
    while (samples.size() > 2 && now - samples.front().first > kSpeedWindow) {
        samples.pop_front();
    }
}

nlohmann::json tool_job_json(const ToolJob& job, ToolJob::Clock::time_point now) {
    nlohmann::json answer = {
        {"jobId", job.id},
        {"packageId", job.package_id},
        {"version", job.version},
        {"state", job.state},
        {"completedBytes", job.completed_bytes},
        {"totalBytes", job.total_bytes},
        {"bytesPerSecond", job.bytes_per_second(now)},
        {"actions", job.actions()},
    };
    if (!job.current_file.empty()) {
        answer["currentFile"] = job.current_file;
    }
    if (!job.requested_action.empty()) {
        answer["requestedAction"] = job.requested_action;
    }
    if (!job.error_code.empty()) {
        answer["errorCode"] = job.error_code;
    }
    return answer;
}

std::string_view tool_job_kind_name(ToolJobKind kind) {
    switch (kind) {
    case ToolJobKind::Verify:
        return "verify";
    case ToolJobKind::Repair:
        return "repair";
    case ToolJobKind::Install:
        break;
    }
    return "install";
}

// Reads back what tool_job_kind_name() wrote to the job's record.
ToolJobKind tool_job_kind_of(std::string_view name) {
    if (name == "verify") {
        return ToolJobKind::Verify;
    }
    return name == "repair" ? ToolJobKind::Repair : ToolJobKind::Install;
}

bool is_tool_job_action(std::string_view action) {
    static constexpr std::array<std::string_view, 4> kActions = {"pause", "resume", "cancel",
                                                                 "retry"};
    return std::find(kActions.begin(), kActions.end(), action) != kActions.end();
}

} // namespace quillarby::sidecar
