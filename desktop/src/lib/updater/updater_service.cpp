/*
 * Keeps the releases found by `check` under numeric ids, which the later download, install and
 * release calls use to find them. The service's mutex guards the map and the id counter, and each
 * release's own mutex guards its package and flags. The two are never held together, and neither
 * is held while fetching, downloading or starting a package. Shared pointers keep a release alive
 * for a running call even after it has left the map.
 */
#include "updater_service.h"

#include "semver.h"

namespace quillarby::desktop::updater {
namespace {

// Builds the text from the parsed parts: 0.1.8 with pre-release "beta.1" and build "5" gives
// "0.1.8-beta.1+5".
std::string version_text(const SemVer& version) {
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    if (!version.pre_release.empty()) {
        text += "-" + version.pre_release;
    }
    if (!version.build.empty()) {
        text += "+" + version.build;
    }
    return text;
}

} // namespace

UpdaterService::UpdaterService(Result<UpdaterSettings> settings,
                               std::shared_ptr<UpdateTransport> transport,
                               std::shared_ptr<PackageFiles> files)
    : settings_(std::move(settings)), transport_(std::move(transport)), files_(std::move(files)) {}

Result<std::optional<ReleaseInfo>> UpdaterService::check(std::chrono::milliseconds timeout) {
    // The settings may have failed to load; that error is kept from construction and surfaces at
    // each check.
    if (!settings_) {
        return failure(settings_.error());
    }
    std::string last_error;
    // Only a failed fetch moves on to the next endpoint. The first manifest that arrives decides,
    // whether it is refused, holds no update or offers one. Each fetch gets the full time-out
    // anew.
    for (const auto& endpoint : settings_->endpoints) {
        auto body = fetch_text(*transport_, endpoint, kMaxManifestBytes, timeout);
        if (!body) {
            last_error = "Unable to fetch the update manifest: " + body.error();
            continue;
        }
        auto offered = offered_release(*body, *settings_);
        if (!offered) {
            return failure(offered.error());
        }
        if (!*offered) {
            return std::optional<ReleaseInfo>();
        }
        auto release = std::make_shared<Release>();
        release->offered = std::move(**offered);
        // The texts are copied, since the stored release still needs its own for the download. The
        // id stays 0 until the lock is held.
        ReleaseInfo info{0, release->offered.version, version_text(settings_->current_version),
                         release->offered.notes, release->offered.pub_date};
        const std::lock_guard lock(mutex_);
        // Every successful check makes a new entry, even for the same version, and it stays until
        // `release` erases it.
        info.rid = next_rid_++;
        releases_.emplace(info.rid, std::move(release));
        return std::optional<ReleaseInfo>(std::move(info));
    }
    return failure(last_error);
}

// Returns a shared pointer so that the caller can go on using the release after the map's lock is
// dropped.
std::shared_ptr<UpdaterService::Release> UpdaterService::find(std::uint64_t rid) {
    const std::lock_guard lock(mutex_);
    const auto found = releases_.find(rid);
    return found == releases_.end() ? nullptr : found->second;
}

Result<> UpdaterService::download(std::uint64_t rid, std::chrono::milliseconds timeout,
                                  const DownloadEventSink& on_event) {
    auto release = find(rid);
    if (!release) {
        return failure("No update with the resource id " + std::to_string(rid) + ".");
    }
    {
        const std::lock_guard lock(release->mutex);
        if (release->busy) {
            return failure("The update is already being downloaded or installed.");
        }
        // Set under the lock and then left standing while the lock is free, so a second download
        // or an install is turned away at once instead of waiting for the transfer.
        release->busy = true;
        // Drops the package of an earlier download and its file, so a failed repeat leaves nothing
        // to install.
        release->package.reset();
    }
    auto package = download_verified_package(*transport_, *files_, release->offered,
                                             settings_->public_key, timeout, on_event);
    const std::lock_guard lock(release->mutex);
    release->busy = false;
    if (!package) {
        return failure(package.error());
    }
    // `release` may have run during the transfer, when there was no package for it to drop. The
    // flag makes this call discard the new one, whose file goes with it.
    if (release->released) {
        return failure("The update was released during its download.");
    }
    release->package = std::move(*package);
    return {};
}

Result<> UpdaterService::install(std::uint64_t rid) {
    auto release = find(rid);
    if (!release) {
        return failure("No update with the resource id " + std::to_string(rid) + ".");
    }
    std::unique_ptr<PackageFile> package;
    {
        // The package is moved out under the lock and started after it. A later install therefore
        // finds none and needs another download first.
        const std::lock_guard lock(release->mutex);
        if (release->busy) {
            return failure("The update is already being downloaded or installed.");
        }
        if (!release->package) {
            return failure("The update has not been downloaded.");
        }
        package = std::move(release->package);
    }
    // The started package keeps what it needs; its file is removed here either way.
    return package->start();
}

Result<> UpdaterService::release(std::uint64_t rid) {
    std::shared_ptr<Release> release;
    {
        const std::lock_guard lock(mutex_);
        const auto found = releases_.find(rid);
        if (found == releases_.end()) {
            return failure("No resource with the id " + std::to_string(rid) + ".");
        }
        // Taken out of the map before the entry is erased, because the release and its mutex must
        // outlive the lock taken below.
        release = std::move(found->second);
        releases_.erase(found);
    }
    const std::lock_guard lock(release->mutex);
    // Tells a download still in progress not to store its package; one already stored is destroyed
    // on the next line.
    release->released = true;
    release->package.reset();
    return {};
}

// No update becomes JSON null. The ordered type keeps the members in the sequence written here.
nlohmann::ordered_json release_info_json(const std::optional<ReleaseInfo>& info) {
    if (!info) {
        return nullptr;
    }
    return {{"rid", info->rid},
            {"version", info->version},
            {"currentVersion", info->current_version},
            {"date", info->pub_date},
            {"body", info->notes}};
}

} // namespace quillarby::desktop::updater
