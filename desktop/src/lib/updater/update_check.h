#pragma once
// The check's decision on a fetched manifest: no update when the version comparator refuses the
// release; otherwise the release for this platform with its https package address and a
// signature by the update key whose trusted comment names this release ("version:" the
// manifest's version, "file:" the last path segment of the package address), or the error that
// makes the check fail.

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

/// The value of the tab-separated `name:value` field of a trusted comment; empty when absent.
std::string trusted_comment_field(std::string_view trusted_comment, std::string_view name);

/// The last segment of an address's path, without query or fragment; empty without a path.
std::string package_file_name(std::string_view url);

} // namespace quillarby::desktop::updater
