/*
 * Builds the sidecar's settings from two sources that write to separate fields of one
 * SidecarConfig. load_config reads the environment through a lookup passed in as a function and
 * never refuses: a missing or malformed value leads to a fallback, an unset field or a line in the
 * notices. apply_arguments sets test switches on a config the caller already holds, and there a
 * bad value stops the work with an error text. Since load_config returns a fresh object, assigning
 * its result after apply_arguments would drop the switches.
 */
#include "app/config.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace quillarby::sidecar {

namespace {

/// The folder named after the application identifier, as the desktop program names it.
constexpr const char* kApplicationIdentifier = "com.quillarby.desktop";

// Treats a variable that is set but empty as unset, so callers need only one test before falling
// back.
std::optional<std::string> non_empty(const EnvLookup& env, const char* name) {
    auto value = env(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

/// `$XDG_DATA_HOME/<identifier>`, else `$HOME/.local/share/<identifier>`, else a folder in the
/// working directory as a last resort.
std::filesystem::path default_app_dir(const EnvLookup& env) {
    // A relative XDG_DATA_HOME is passed over as if unset, and the search goes on to HOME.
    if (auto xdg = non_empty(env, "XDG_DATA_HOME");
        xdg && std::filesystem::path(*xdg).is_absolute()) {
        return std::filesystem::path(*xdg) / kApplicationIdentifier;
    }
    if (auto home = non_empty(env, "HOME")) {
        return std::filesystem::path(*home) / ".local" / "share" / kApplicationIdentifier;
    }
    // Resolved against the working directory now, so a later change of directory does not move the
    // folder.
    return std::filesystem::absolute(kApplicationIdentifier);
}

} // namespace

// Keeps unset (nullopt) apart from set but empty (an empty string); load_config relies on this for
// the host pid. The text is copied because getenv's pointer may not outlive a change to the
// environment.
std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// Accepts plain decimal digits with a value from 1 to the largest pid_t; anything else gives
// nullopt. Leading zeros pass, so "007" gives 7.
std::optional<pid_t> parse_host_pid(std::string_view text) {
    // from_chars would read a leading minus sign, so the first character must be a digit.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    long long value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars succeeds on a numeric prefix: for "12ab" it yields 12 with ptr at the "a", and
    // only the comparison with end refuses it. The range test must come before the cast, which
    // would otherwise narrow a large value into some other pid.
    if (ec != std::errc() || ptr != end || value <= 0 ||
        value > std::numeric_limits<pid_t>::max()) {
        return std::nullopt;
    }
    return static_cast<pid_t>(value);
}

// Splits a colon-separated list, keeping order and duplicates. Relative entries are left out and
// reported in notices. Normalising is purely textual, so "/a/../b" becomes "/b" without the disk
// being asked whether either exists.
std::vector<std::filesystem::path> parse_folder_list(std::string_view text,
                                                     std::vector<std::string>& notices) {
    std::vector<std::filesystem::path> folders;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further colon, find gives npos and min turns it into the text's end. For
        // "/a:/b" the entries are 0 to 2 and 3 to 5, then start becomes 6 and the loop ends. A
        // trailing colon only yields an empty entry, which is skipped.
        const auto end = std::min(text.find(':', start), text.size());
        const auto entry = text.substr(start, end - start);
        if (!entry.empty()) {
            std::filesystem::path folder(entry);
            if (folder.is_absolute()) {
                folders.push_back(folder.lexically_normal());
            } else {
                notices.push_back("sound library folder " + std::string(entry) +
                                  " is not an absolute path; ignored");
            }
        }
        start = end + 1;
    }
    return folders;
}

SidecarConfig load_config(const EnvLookup& env) {
    SidecarConfig config;
    if (auto app_dir = non_empty(env, "QUILLARBY_APP_DIR")) {
        config.app_dir = std::filesystem::absolute(*app_dir);
    } else {
        config.app_dir = default_app_dir(env);
        config.app_dir_defaulted = true;
        config.notices.push_back("QUILLARBY_APP_DIR is not set; using " + config.app_dir.string());
    }
    // Derived from app_dir, so it has to follow both branches above.
    config.data_dir = config.app_dir / "sidecar";

    // Read without non_empty: an empty value counts as malformed and leaves a notice, while an
    // unset one is silent.
    if (auto pid_text = env("QUILLARBY_HOST_PID")) {
        config.host_pid = parse_host_pid(*pid_text);
        if (!config.host_pid) {
            config.notices.push_back("QUILLARBY_HOST_PID is not a process id; not watching a host");
        }
    }

    // An empty path stands for "not set". Unlike app_dir, a relative value is kept as given.
    const auto path_of = [&](const char* name) {
        auto value = non_empty(env, name);
        return value ? std::filesystem::path(*value) : std::filesystem::path();
    };
    config.tools_data_dir = path_of("QUILLARBY_TOOLS_DATA_DIR");
    config.tools_migration_dir = path_of("QUILLARBY_TOOLS_MIGRATION_DIR");
    config.tools_catalog_dir = path_of("QUILLARBY_TOOLS_CATALOG_DIR");
    config.plugins_catalog_dir = path_of("QUILLARBY_PLUGINS_CATALOG_DIR");
    config.resource_dir = path_of("QUILLARBY_RESOURCE_DIR");
    config.worker_library_dir = path_of("SOUND_LIBRARY_WORKER_DLL_DIR");
    config.test_fail_save_flag = path_of("QUILLARBY_TEST_FAIL_SAVE_FLAG");
    config.keyring_service = non_empty(env, "QUILLARBY_KEYRING_SERVICE").value_or("Quillarby");
    if (auto folders = non_empty(env, "QUILLARBY_SOUND_LIBRARY_DIRS")) {
        config.sound_library_dirs = parse_folder_list(*folders, config.notices);
    }
    if (auto folders = non_empty(env, "QUILLARBY_PROJECT_LIBRARY_DIRS")) {
        config.project_library_dirs = parse_folder_list(*folders, config.notices);
    }
    return config;
}

namespace {

/// Decimal digits only, within 64 bits.
std::optional<std::uint64_t> parse_byte_count(std::string_view text) {
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Refuses trailing text such as "12k" as well as values past the 64-bit maximum, which
    // from_chars reports as out of range.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Returns nullopt on success, otherwise the message for the first bad argument; switches before it
// have already been written to config. When a switch with a value is repeated, the last one wins.
std::optional<std::string> apply_arguments(const std::vector<std::string_view>& args,
                                           SidecarConfig& config) {
    constexpr std::string_view crash_at = "--test-crash-at=";
    constexpr std::string_view chat_seed = "--test-chat-seed=";
    constexpr std::string_view record_input = "--test-record-input=";
    constexpr std::string_view audio_devices = "--test-audio-devices=";
    constexpr std::string_view reaper_resource = "--test-reaper-resource=";
    constexpr std::string_view chunk_bytes = "--test-tools-chunk-bytes=";
    constexpr std::string_view quota = "--test-tools-quota=";
    constexpr std::string_view ucs_pace = "--test-ucs-pace-ms=";
    constexpr std::string_view scan_delay = "--test-scan-file-delay-ms=";
    for (const auto arg : args) {
        if (arg.starts_with(ucs_pace)) {
            const auto value = parse_byte_count(arg.substr(ucs_pace.size()));
            // Both ends are allowed: 0 and 60000 pass, 60001 is refused.
            if (!value || *value > 60000) {
                return "--test-ucs-pace-ms needs milliseconds up to 60000";
            }
            config.test_ucs_pace = std::chrono::milliseconds(*value);
            continue;
        }
        if (arg.starts_with(chunk_bytes)) {
            const auto value = parse_byte_count(arg.substr(chunk_bytes.size()));
            if (!value || *value == 0) {
                return "--test-tools-chunk-bytes needs a byte count above 0";
            }
            config.test_tools_chunk_bytes = *value;
            continue;
        }
        if (arg.starts_with(quota)) {
            const auto value = parse_byte_count(arg.substr(quota.size()));
            // Zero is a valid quota, unlike the chunk size above.
            if (!value) {
                return "--test-tools-quota needs a byte count";
            }
            config.test_tools_quota_bytes = *value;
            continue;
        }
        if (arg.starts_with(scan_delay)) {
            const auto value = parse_byte_count(arg.substr(scan_delay.size()));
            if (!value) {
                return "--test-scan-file-delay-ms needs a number of milliseconds";
            }
            config.test_scan_file_delay_ms = *value;
            continue;
        }
        // Plain switches must match exactly, so "--test-bridge=1" falls to the final branch. So
        // does a switch that needs a value but has none, such as "--test-crash-at=", because its
        // size must exceed the prefix.
        if (arg == "--test-streams") {
            config.test_streams = true;
        } else if (arg == "--test-chat-script") {
            config.test_chat_script = true;
        } else if (arg == "--test-silent-audio") {
            config.test_silent_audio = true;
        } else if (arg == "--test-bridge") {
            config.test_bridge = true;
        } else if (arg == "--test-scan-pipeline") {
            config.test_scan_pipeline = true;
        } else if (arg == "--test-ucs-steps") {
            config.test_ucs_steps = true;
        } else if (arg == "--test-scan-steps") {
            config.test_scan_steps = true;
        } else if (arg == "--test-plan-steps") {
            config.test_plan_steps = true;
        } else if (arg == "--test-tools-steps") {
            config.test_tools_steps = true;
        } else if (arg == "--test-plugins") {
            config.test_plugins = true;
        } else if (arg.starts_with(crash_at) && arg.size() > crash_at.size()) {
            config.test_crash_at = std::string(arg.substr(crash_at.size()));
        } else if (arg.starts_with(record_input) && arg.size() > record_input.size()) {
            config.test_record_input = std::filesystem::path(arg.substr(record_input.size()));
        } else if (arg.starts_with(audio_devices) && arg.size() > audio_devices.size()) {
            config.test_audio_devices = std::filesystem::path(arg.substr(audio_devices.size()));
        } else if (arg.starts_with(reaper_resource) && arg.size() > reaper_resource.size()) {
            config.test_reaper_resource = std::string(arg.substr(reaper_resource.size()));
        } else if (arg.starts_with(chat_seed) && arg.size() > chat_seed.size()) {
            config.test_chat_seed = std::filesystem::path(arg.substr(chat_seed.size()));
        } else {
            // Unknown arguments are errors, so args must not include the program's own name.
            return "unexpected argument " + std::string(arg);
        }
    }
    return std::nullopt;
}

} // namespace quillarby::sidecar
