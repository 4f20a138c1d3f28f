#pragma once
// The updater that the pages reach: a check that fetches the manifest and may offer a release
// (kept under a resource id until the page releases it), the download of that release's
// package with its signature checked, and the install that starts the verified package.
// Thread-safe: each call may run on its own worker thread.

#include "package_download.h"
#include "update_check.h"
#include "update_transport.h"
#include "updater_settings.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillarby::desktop::updater {

inline constexpr std::chrono::milliseconds kCheckTimeout{30000};
inline constexpr std::chrono::milliseconds kDownloadTimeout{300000};

/// An offered release as the page sees it.
struct ReleaseInfo {
    std::uint64_t rid = 0;
    std::string version;
    std::string current_version;
    std::string notes;
    std::string pub_date;
};

class UpdaterService {
public:
    /// `settings` may be the error of a broken configuration: every check then fails with it.
    UpdaterService(Result<UpdaterSettings> settings, std::shared_ptr<UpdateTransport> transport,
                   std::shared_ptr<PackageFiles> files);

    /// Fetches the manifest from the endpoints in turn; nothing when no update is offered.
    Result<std::optional<ReleaseInfo>> check(std::chrono::milliseconds timeout);
    /// Downloads and verifies the release's package, reporting through `on_event`.
    Result<> download(std::uint64_t rid, std::chrono::milliseconds timeout,
                      const DownloadEventSink& on_event);
    /// Starts the downloaded, verified package; it is then gone from here.
    Result<> install(std::uint64_t rid);
    /// Forgets the release and removes its downloaded package, if any.
    Result<> release(std::uint64_t rid);

private:
    struct Release {
        OfferedRelease offered;
        std::mutex mutex;
        bool busy = false;
        bool released = false;
        std::unique_ptr<PackageFile> package;
    };
    std::shared_ptr<Release> find(std::uint64_t rid);

    Result<UpdaterSettings> settings_;
    std::shared_ptr<UpdateTransport> transport_;
    std::shared_ptr<PackageFiles> files_;
    std::mutex mutex_;
    std::uint64_t next_rid_ = 1;
    std::map<std::uint64_t, std::shared_ptr<Release>> releases_;
};

/// The page's reply to a check: null, or {rid, version, currentVersion, date, body}.
nlohmann::ordered_json release_info_json(const std::optional<ReleaseInfo>& info);

} // namespace quillarby::desktop::updater
