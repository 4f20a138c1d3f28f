#pragma once
// Downloads an offered release's package into a fresh private file, checking its signature on
// the bytes as they are written and reporting each step to the page as
// {event: "Started", data: {contentLength?}}, {event: "Progress", data: {chunkLength}} and
// {event: "Finished"}. Progress is reported in steps of at least `kProgressStep` bytes (and
// once more for the rest), so a large package does not flood the page. The result is the
// verified file, or the error; on an error the file is gone.

#include "update_check.h"
#include "update_transport.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace quillarby::desktop::updater {

inline constexpr std::uint64_t kMaxPackageBytes = 1024ull * 1024 * 1024;
inline constexpr std::uint64_t kProgressStep = 256 * 1024;

using DownloadEventSink = std::function<void(const nlohmann::json& event)>;

Result<std::unique_ptr<PackageFile>>
download_verified_package(UpdateTransport& transport, PackageFiles& files,
                          const OfferedRelease& release, const MinisignPublicKey& key,
                          std::chrono::milliseconds timeout, const DownloadEventSink& on_event);

} // namespace quillarby::desktop::updater
