#pragma once
// The check's decision on a fetched manifest: no update when the version comparator refuses the
// release; otherwise the release for this platform with its https package address and a
// signature by the update key, or the error that makes the check fail.

#include "minisign.h"
#include "result.h"
#include "update_manifest.h"
#include "updater_settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::updater {

struct OfferedRelease {
    /// The version as published (0.1.8-beta.1).
    std::string version;
    std::string notes;
    std::string pub_date;
    std::string url;
    MinisignSignature signature;
};

Result<std::optional<OfferedRelease>> offered_release(std::string_view manifest_body,
                                                      const UpdaterSettings& settings);

} // namespace quillarby::desktop::updater
