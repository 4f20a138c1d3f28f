/*
 * Turns the updater's JSON setting into checked values, or into the first error met.
 * effective_updater_setting picks the JSON a build works with; read_updater_settings validates it
 * and joins it with a platform key, such as the one build_platform_key returns, and the running
 * version. The functions share no state.
 */
#include "updater_settings.h"

#include "base64.h"
#include "https_url.h"

namespace quillarby::desktop::updater {

Result<UpdaterSettings> read_updater_settings(const nlohmann::json& updater_setting,
                                              std::string platform_key, SemVer current_version) {
    if (!updater_setting.is_object()) {
        return failure("The updater is not configured.");
    }
    UpdaterSettings settings;
    const auto endpoints = updater_setting.find("endpoints");
    if (endpoints == updater_setting.end() || !endpoints->is_array() || endpoints->empty()) {
        return failure("The updater has no update endpoint.");
    }
    for (const auto& endpoint : *endpoints) {
        // The type test comes first because get_ref throws on anything but a string. One bad entry
        // rejects the whole list.
        if (!endpoint.is_string() || !is_https_url(endpoint.get_ref<const std::string&>())) {
            return failure("An update endpoint is not an https address.");
        }
        settings.endpoints.push_back(endpoint.get<std::string>());
    }
    const auto pubkey = updater_setting.find("pubkey");
    if (pubkey == updater_setting.end() || !pubkey->is_string()) {
        return failure("The updater has no public key.");
    }
    const auto key_file = decode_base64(pubkey->get_ref<const std::string&>());
    if (!key_file) {
        return failure("The update key is not base64.");
    }
    auto key = read_minisign_public_key(*key_file);
    if (!key) {
        return failure(key.error());
    }
    settings.public_key = *key;
    settings.platform_key = std::move(platform_key);
    settings.current_version = std::move(current_version);
    return settings;
}

// _WIN32 is defined for 64-bit Windows too, so the first block settles only the system and the
// second the processor. Every target that is neither Windows nor Apple takes the linux branch.
std::string build_platform_key() {
#if defined(_WIN32)
    std::string os = "windows";
#elif defined(__APPLE__)
    std::string os = "darwin";
#else
    std::string os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
    return os + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return os + "-aarch64";
#elif defined(__i386__) || defined(_M_IX86)
    return os + "-i686";
#else
    return os + "-unknown";
#endif
}

nlohmann::json effective_updater_setting(const nlohmann::json& configured,
                                         const std::optional<std::string>& platform_endpoint,
                                         const std::optional<nlohmann::json>& test_setting) {
    if (test_setting) {
        return *test_setting;
    }
    nlohmann::json setting = configured;
    // A setting that is no object stays as it is: indexing null by key would turn it into an
    // object, and indexing an array or a string would throw. read_updater_settings can then still
    // report it as not configured. In an object, endpoints [A, B] with platform endpoint P become
    // [P], and pubkey is kept.
    if (platform_endpoint && setting.is_object()) {
        setting["endpoints"] = nlohmann::json::array({*platform_endpoint});
    }
    return setting;
}

} // namespace quillarby::desktop::updater
