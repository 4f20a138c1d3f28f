#pragma once
// The updater of the Linux program: the application's "updater" setting (or a test build's
// replacement), libcurl for HTTPS and private package files under the user's cache folder.

#include "app_context.h"
#include "updater_service.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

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

std::shared_ptr<updater::UpdaterService>
make_linux_updater(const AppContext& context, const std::filesystem::path& package_folder,
                   const std::optional<UpdaterTestSettings>& test_settings);

} // namespace quillarby::desktop::linux_host
