/*
 * Runs capture jobs on a clock supplied by the caller, with at most one job live at a time.
 * start() queues the items, and each advance() finishes those that have fallen due by copying an
 * item's outcome into its status. An empty status marks an item still to do. Losing the bridge
 * turns a clocked job "interrupted", and it stays so until resume(). Jobs flagged `host` are
 * skipped by advance(); their items are finished elsewhere.
 */
#include "plugins/capture_jobs.h"

#include "app/random_hex.h"

#include <algorithm>

namespace quillarby::sidecar {

using nlohmann::json;

CaptureJobs::CaptureJobs(std::chrono::milliseconds step)
    : step_(step), id_prefix_("capture-" + random_hex8() + "-") {}

// "waiting_daw" does not count: such an item is still to be captured.
std::size_t CaptureJob::completed() const {
    return static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [](const CaptureItem& item) {
            return item.status == "ready" || item.status == "failed" || item.status == "skipped";
        }));
}

json CaptureJob::to_json() const {
    json listed = json::array();
    for (const auto& item : items) {
        // Untouched items are left out of the list but still count in "total".
        if (item.status.empty()) {
            continue;
        }
        listed.push_back({{"pluginId", item.plugin_id},
                          {"status", item.status},
                          {"error", item.status == "failed" ? json(item.reason) : json(nullptr)},
                          {"reason", item.status == "failed" ? json(nullptr) : json(item.reason)}});
    }
    json answer = {{"id", id},
                   {"status", status},
                   {"completed", completed()},
                   {"total", items.size()},
                   {"items", std::move(listed)}};
    if (!error.empty()) {
        answer["error"] = error;
    } else if (status == "interrupted") {
        answer["error"] = "REAPER disconnected; connect it to resume the capture.";
    }
    return answer;
}

std::optional<std::string> CaptureJobs::start(std::vector<CaptureItem> items, Clock::time_point now,
                                              bool host) {
    if (live() != nullptr) {
        return std::nullopt;
    }
    CaptureJob job;
    // Ids sort as text in jobs_, where number 10 comes before number 2, so order_ keeps the order
    // of starting for latest() and last_result().
    job.id = id_prefix_ + std::to_string(next_number_++);
    job.status = items.empty() ? "completed" : "running";
    job.items = std::move(items);
    job.next_due = now + step_;
    job.host = host;
    order_.push_back(job.id);
    auto id = job.id;
    jobs_.emplace(id, std::move(job));
    return id;
}

std::vector<std::string> CaptureJobs::advance(Clock::time_point now, bool bridge_ready) {
    std::vector<std::string> captured;
    for (auto& [id, job] : jobs_) {
        if (job.host) {
            continue; // the plug-in host's workers finish these items
        }
        // Catches up when calls come late: with a step of 100 ms and an item due at 100, a call at
        // 350 finishes the items due at 100, 200 and 300 and leaves next_due at 400.
        while (job.live() && now >= job.next_due) {
            const auto next =
                std::find_if(job.items.begin(), job.items.end(), [](const CaptureItem& item) {
                    return item.status.empty() || item.status == "waiting_daw";
                });
            if (next == job.items.end()) {
                job.status = "completed";
                break;
            }
            if (!bridge_ready) {
                // Every open item is marked, not just the one that was due, because the whole job
                // stops here.
                for (auto& item : job.items) {
                    if (item.status.empty()) {
                        item.status = "waiting_daw";
                    }
                }
                job.status = "interrupted";
                break;
            }
            next->status = next->outcome;
            if (next->status == "ready") {
                captured.push_back(next->plugin_id);
            }
            // Counted from the previous due time rather than from `now`, so late calls do not
            // stretch the job.
            job.next_due += step_;
        }
        // Completes the job in the same call as its last item instead of one step later. The
        // live() test keeps an interrupted or cancelled job as it is.
        if (job.live() && job.completed() == job.items.size()) {
            job.status = "completed";
        }
    }
    return captured;
}

// The pointer stays valid when later jobs are added, as std::map does not move its elements.
CaptureJob* CaptureJobs::find(const std::string& id) {
    const auto found = jobs_.find(id);
    return found == jobs_.end() ? nullptr : &found->second;
}

const CaptureJob* CaptureJobs::live() const {
    for (const auto& [id, job] : jobs_) {
        if (job.live()) {
            return &job;
        }
    }
    return nullptr;
}

CaptureJob* CaptureJobs::live() {
    for (auto& [id, job] : jobs_) {
        if (job.live()) {
            return &job;
        }
    }
    return nullptr;
}

const CaptureJob* CaptureJobs::latest() const {
    return order_.empty() ? nullptr : &jobs_.at(order_.back());
}

bool CaptureJobs::resume(CaptureJob& job, Clock::time_point now) {
    // Failed items count as completed, so a job that went through all its items cannot be resumed
    // even if some failed. With "ready", "failed" and "waiting_daw", 2 of 3 are completed: the job
    // resumes and does the last two again.
    if (job.live() || live() != nullptr || job.completed() == job.items.size()) {
        return false;
    }
    for (auto& item : job.items) {
        if (item.status == "waiting_daw" || item.status == "failed") {
            item.status.clear();
        }
    }
    job.status = "running";
    job.error.clear();
    // Without a new due time, the time spent interrupted would count as steps, and advance() would
    // finish many items at once.
    job.next_due = now + step_;
    return true;
}

void CaptureJobs::cancel(CaptureJob& job) {
    if (job.live()) {
        // Items keep their statuses, so what was captured before the cancel is still found by
        // last_result().
        job.status = "cancelled";
    }
}

std::string CaptureJobs::pending_status(const std::string& plugin_id) const {
    const auto* job = live();
    if (job == nullptr) {
        return {};
    }
    bool first_open = true;
    for (const auto& item : job->items) {
        if (!item.status.empty() && item.status != "waiting_daw") {
            continue;
        }
        if (item.plugin_id == plugin_id) {
            // A clocked job works on its first open item, so that one is "capturing" and later
            // ones are "queued". A host job can have several going, which `started` marks.
            return first_open || item.started ? "capturing" : "queued";
        }
        first_open = false;
    }
    return {};
}

const CaptureItem* CaptureJobs::last_result(const std::string& plugin_id) const {
    // Newest job first. An item still open there is passed over, so an earlier job's result shows
    // until the new one is in.
    for (auto job = order_.rbegin(); job != order_.rend(); ++job) {
        for (const auto& item : jobs_.at(*job).items) {
            if (item.plugin_id == plugin_id &&
                (item.status == "ready" || item.status == "failed" || item.status == "skipped")) {
                return &item;
            }
        }
    }
    return nullptr;
}

} // namespace quillarby::sidecar
