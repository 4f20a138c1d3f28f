#pragma once
// Screenshot capture jobs of the stand-in: each job finishes one item per step of a clock, while
// the simulated REAPER is connected; without it the job stops as interrupted.

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::sidecar {

struct CaptureItem {
    std::string plugin_id;
    /// What the capture of this plug-in ends in: "ready", "failed" or "skipped".
    std::string outcome;
    std::string reason;
    /// "" while not done, else "ready", "failed", "skipped" or "waiting_daw".
    std::string status;
    /// The plug-in host is capturing it now.
    bool started = false;
};

struct CaptureJob {
    std::string id;
    std::string status; // queued, running, completed, cancelled, failed, interrupted
    std::vector<CaptureItem> items;
    std::chrono::steady_clock::time_point next_due;
    /// Captured by the plug-in host, item by item, instead of on the clock.
    bool host = false;
    /// A job-level failure, shown with the job.
    std::string error;

    bool live() const { return status == "queued" || status == "running"; }
    std::size_t completed() const;
    nlohmann::json to_json() const;
};

class CaptureJobs {
public:
    using Clock = std::chrono::steady_clock;

    explicit CaptureJobs(std::chrono::milliseconds step);

    /// Starts a job (finished at once when it has no items); nothing when one is live already.
    std::optional<std::string> start(std::vector<CaptureItem> items, Clock::time_point now,
                                     bool host = false);
    /// Finishes the items whose time has come; answers the plug-ins captured ("ready") by it.
    std::vector<std::string> advance(Clock::time_point now, bool bridge_ready);
    CaptureJob* find(const std::string& id);
    const CaptureJob* live() const;
    CaptureJob* live();
    const CaptureJob* latest() const;
    bool resume(CaptureJob& job, Clock::time_point now);
    void cancel(CaptureJob& job);
    /// "queued" or "capturing" while a live job still has the plug-in to do, else "".
    std::string pending_status(const std::string& plugin_id) const;
    /// The last finished item of the plug-in, if any.
    const CaptureItem* last_result(const std::string& plugin_id) const;

private:
    std::chrono::milliseconds step_;
    std::map<std::string, CaptureJob> jobs_;
    std::vector<std::string> order_;
    /// Random per start of the stand-in, so a job id is never given twice: the pages remember
    /// the ids of jobs whose progress the user dismissed.
    std::string id_prefix_;
    int next_number_ = 1;
};

} // namespace quillarby::sidecar
