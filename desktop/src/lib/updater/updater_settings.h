#pragma once
// What the updater works with: the update endpoints, the key that signs packages, this build's
// platform entry and the running version. Read from the application's "updater" plug-in
// setting ({"endpoints": [https URL, …], "pubkey": base64 of a minisign public-key file}), whose
// endpoints are used as they stand. The configuration holds the Windows program's address; a
// platform with an address of its own sets it at build time (`effective_updater_setting`).

#include "minisign.h"
#include "result.h"
#include "semver.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop::updater {

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    MinisignPublicKey public_key;
    /// The manifest's platform entry for this build ("linux-x86_64", "windows-x86_64").
    std::string platform_key;
    SemVer current_version;
};

/// The settings from the "updater" plug-in setting; an error names what is wrong with it.
Result<UpdaterSettings> read_updater_settings(const nlohmann::json& updater_setting,
                                              std::string platform_key, SemVer current_version);

/// The platform entry of the build this is compiled for.
std::string build_platform_key();

/// The "updater" setting a build works with: a test build's whole `test_setting` when there is
/// one; else `configured`, with `platform_endpoint` as its one endpoint when the platform has an
/// address of its own.
nlohmann::json effective_updater_setting(const nlohmann::json& configured,
                                         const std::optional<std::string>& platform_endpoint,
                                         const std::optional<nlohmann::json>& test_setting);

} // namespace quillarby::desktop::updater
