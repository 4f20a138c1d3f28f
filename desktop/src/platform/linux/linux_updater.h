#pragma once
// The updater's Linux part: libcurl for HTTPS and private package files under the user's cache
// folder (the `updater` piece of the program's assembly), or a test build's replacement of the
// built-in update settings.

#include "platform_pieces.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::linux_host {

/// What a test build sets in place of the built-in update settings. The shipped program has
/// none: its endpoint and key are the application's configuration, and it trusts only the
/// system's authorities.
struct UpdaterTestSettings {
    std::string endpoint;
    /// Base64 of a minisign public-key file.
    std::string pubkey;
    std::filesystem::path extra_ca_file;
};

/// The Linux program's update address, a build setting (QUILLARBY_LINUX_UPDATE_ENDPOINT): the
/// configuration holds the Windows program's.
extern const std::string_view kLinuxUpdateEndpoint;

UpdaterParts linux_updater_parts(const std::filesystem::path& package_folder,
                                 const std::optional<UpdaterTestSettings>& test_settings);

} // namespace quillarby::desktop::linux_host
