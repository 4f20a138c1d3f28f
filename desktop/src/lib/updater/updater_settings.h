#pragma once
// What the updater works with: the update endpoints, the key that signs packages, this build's
// platform entry and the running version. Read from the application's "updater" plug-in
// setting ({"endpoints": [https URL, …], "pubkey": base64 of a minisign public-key file}). An
// endpoint's "{{platform}}" stands for the platform entry, so each build fetches its own
// manifest (".../beta/updates/{{platform}}.json" is ".../windows-x86_64.json" on Windows).

#include "minisign.h"
#include "result.h"
#include "semver.h"

#include <nlohmann/json.hpp>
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

} // namespace quillarby::desktop::updater
