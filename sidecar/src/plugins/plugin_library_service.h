#pragma once
// The stand-in's plug-in library: the catalogue folder's records and the plug-ins the plug-in host
// lists in the plug-in folders, with the user's edits (kept in the database), uploaded and
// captured pictures, capture jobs (the host's captures, or simulated ones that progress on a
// clock), and imports into a simulated REAPER whose outcome a test chooses.

#include "plugins/capture_jobs.h"
#include "plugins/plugin_catalog.h"
#include "plugins/plugin_host_runner.h"
#include "store/store.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quillarby::sidecar {

/// What the simulated REAPER does, as a test sets it.
struct PluginTestSettings {
    bool bridge_ready = true;
    /// "completed", "partial", "unknown" or "not_dispatched".
    std::string import_outcome = "completed";
    nlohmann::json target = {{"kind", "track"},
                             {"trackGuid", "{7D1E0C52-1B2A-4C3D-9E8F-0A1B2C3D4E5F}"},
                             {"trackName", "Track 1"},
                             {"itemName", ""},
                             {"projectName", "Demo.rpp"}};
    /// The suggested description, or an error code ("ai_not_configured", …) when empty.
    std::string suggestion;
    std::string suggestion_error = "ai_not_configured";
};

struct ServedPicture {
    std::string media_type;
    std::string bytes;
};

using PluginClock = std::function<std::chrono::steady_clock::time_point()>;

class PluginLibraryService {
public:
    /// Largest uploaded picture.
    static constexpr std::size_t kMaxPictureBytes = 8u * 1024u * 1024u;
    static constexpr std::size_t kMaxDescriptionLength = 2000;

    /// With a `host`, a scan lists the plug-in folders with the plug-in host (or says why it
    /// cannot) and captures of the listed plug-ins run it, `host_workers` at once.
    PluginLibraryService(Store& store, PluginCatalogue catalogue, PluginClock clock,
                         std::chrono::milliseconds capture_step,
                         std::unique_ptr<PluginHostRunner> host = nullptr,
                         std::size_t host_workers = 2);
    /// Kills the host's running processes and waits for the capture workers.
    ~PluginLibraryService();
    PluginLibraryService(const PluginLibraryService&) = delete;
    PluginLibraryService& operator=(const PluginLibraryService&) = delete;

    nlohmann::json library(bool include_hidden);
    /// Lists the plug-in folders with the host (or marks the catalogue scanned) and answers the
    /// library; it takes as long as the host runs.
    nlohmann::json scan();
    /// Starts scan() on a thread of its own, or joins the scan running now: every caller of one
    /// scan gets its answer (or its error) from the future.
    std::shared_future<nlohmann::json> start_or_join_scan();
    /// The stand-in is stopping: kills the host's running processes (a scan or capture under
    /// way ends at once) and refuses new runs.
    void stop_host();
    nlohmann::json hardware() const;
    nlohmann::json set_favorite(const std::string& id, bool favorite);
    nlohmann::json set_categories(const std::vector<std::string>& ids,
                                  const std::optional<std::vector<std::string>>& categories);
    nlohmann::json set_descriptions(const std::vector<std::string>& ids,
                                    const std::string& description);
    nlohmann::json upload_picture(const std::string& id, const std::string& bytes);
    std::optional<ServedPicture> picture(const std::string& id);
    nlohmann::json recapture(const std::string& id);
    nlohmann::json suggest_description(const std::string& id);

    nlohmann::json import_target(const std::vector<std::string>& ids);
    nlohmann::json import_plugins(const std::string& request_id, const nlohmann::json& target,
                                  const std::vector<std::string>& ids);
    nlohmann::json insertions();

    /// Queues the builds among `ids` that need a picture (see `capture_wanted`); `force` also
    /// queues those whose picture is current or borrowed. Uploaded pictures are never queued.
    nlohmann::json start_capture(const std::vector<std::string>& ids, bool force = false);
    nlohmann::json capture_job(const std::string& job_id);
    nlohmann::json capture_jobs();
    nlohmann::json resume_capture(const std::string& job_id);
    nlohmann::json cancel_capture(const std::string& job_id);

    nlohmann::json test_settings();
    nlohmann::json update_test_settings(const nlohmann::json& changes);

private:
    const CatalogueEntry& entry(const std::string& id) const;
    void require_known(const std::vector<std::string>& ids) const;
    bool visible(const CatalogueEntry& entry, bool include_hidden);
    bool scanned();
    nlohmann::json record(const CatalogueEntry& entry);
    nlohmann::json records(const std::vector<std::string>& ids);
    void advance_captures();
    /// Stores a captured picture; an uploaded one is kept unless this is the user's `recapture`
    /// of that build.
    void store_capture_picture(const std::string& id, bool recapture = false);
    void store_host_picture(const std::string& id, const std::string& png, bool recapture = false);
    /// The source and freshness of the build's picture, if it has one.
    std::optional<std::pair<std::string, std::string>> picture_state(const CatalogueEntry& entry);
    nlohmann::json scan_with_host();
    void load_host_entries();
    void replace_host_entries(std::vector<CatalogueEntry> entries);
    /// Takes the next item of the live host job that no worker has; false when there is none.
    bool claim_host_item(std::string& job_id, CatalogueEntry& claimed);
    void finish_host_item(const std::string& job_id, const std::string& plugin_id,
                          const HostCapture& capture);
    void capture_worker(std::stop_token stop);

    Store& store_;
    PluginCatalogue catalogue_;
    PluginClock clock_;
    std::mutex mutex_;
    CaptureJobs jobs_;
    PluginTestSettings settings_;
    std::unique_ptr<PluginHostRunner> host_;
    std::mutex scan_mutex_;
    /// The scan started by start_or_join_scan() and its thread, under `joined_scan_mutex_`.
    std::mutex joined_scan_mutex_;
    std::shared_future<nlohmann::json> joined_scan_;
    std::jthread scan_thread_;
    std::condition_variable_any host_work_;
    /// Plug-ins a worker is capturing now.
    std::set<std::string> in_flight_;
    std::vector<std::jthread> workers_;
};

} // namespace quillarby::sidecar
