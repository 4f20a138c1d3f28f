/*
 * Checks how the sidecar's settings are put together from environment variables and from
 * command-line switches. load_config() reads the environment through a lookup function, which
 * env_of() replaces with a fixed map, so the results do not depend on the machine's own variables.
 * Unusable values there become notices and loading goes on, whereas apply_arguments() changes an
 * existing config and answers an error for a switch it cannot accept.
 */
#include "app/config.h"

#include <gtest/gtest.h>
#include <map>

namespace quillarby::sidecar {
namespace {

// The lookup owns the map, so it may outlive the call that made it. A name that is not in the map
// gives nullopt, while one set to "" gives an empty string; the fallback test relies on that
// difference.
EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    };
}

TEST(SidecarConfig, ReadsTheProcessContractVariables) {
    const auto config = load_config(env_of({
        {"QUILLARBY_APP_DIR", "/data/app"},
        {"QUILLARBY_TOOLS_DATA_DIR", "/local/tools"},
        {"QUILLARBY_TOOLS_MIGRATION_DIR", "/local/Quillarby-model-migration"},
        {"QUILLARBY_HOST_PID", "4242"},
        {"QUILLARBY_RESOURCE_DIR", "/res/offline"},
        {"SOUND_LIBRARY_WORKER_DLL_DIR", "/res/runtime/vc/x64"},
        {"QUILLARBY_KEYRING_SERVICE", "Quillarby"},
        {"QUILLARBY_TOOLS_CATALOG_DIR", "/local/catalog"},
    }));
    EXPECT_EQ(config.app_dir, "/data/app");
    EXPECT_FALSE(config.app_dir_defaulted);
    // Not read from a variable of its own: it is the app directory with "sidecar" added.
    EXPECT_EQ(config.data_dir, "/data/app/sidecar");
    EXPECT_EQ(config.host_pid, 4242);
    EXPECT_EQ(config.tools_data_dir, "/local/tools");
    EXPECT_EQ(config.tools_migration_dir, "/local/Quillarby-model-migration");
    EXPECT_EQ(config.resource_dir, "/res/offline");
    EXPECT_EQ(config.worker_library_dir, "/res/runtime/vc/x64");
    EXPECT_EQ(config.keyring_service, "Quillarby");
    EXPECT_EQ(config.tools_catalog_dir, "/local/catalog");
    EXPECT_TRUE(config.notices.empty());
}

// The folder list is split at colons, here into /p/one, an empty entry, relative and /p/two. The
// absolute paths are kept in order, and the dropped entries lead to one notice.
TEST(SidecarConfig, ReadsTheProjectFoldersAndTheBridgeSwitch) {
    auto config = load_config(env_of({
        {"QUILLARBY_APP_DIR", "/data/app"},
        {"QUILLARBY_PROJECT_LIBRARY_DIRS", "/p/one::relative:/p/two"},
    }));
    EXPECT_EQ(config.project_library_dirs,
              (std::vector<std::filesystem::path>{"/p/one", "/p/two"}));
    EXPECT_EQ(config.notices.size(), 1U);
    EXPECT_FALSE(config.test_bridge);
    // No value means that the switch was accepted; otherwise an error comes back. This switch
    // stands alone, so giving it "=ready" is an error.
    EXPECT_EQ(apply_arguments({"--test-bridge"}, config), std::nullopt);
    EXPECT_TRUE(config.test_bridge);
    EXPECT_NE(apply_arguments({"--test-bridge=ready"}, config), std::nullopt);
}

// A quota of 0 is a valid setting, but a chunk size of 0 is not. The long number does not fit in
// 64 bits and must be refused rather than wrapped, and "--test-tools-step" shows that a shortened
// name does not match.
TEST(SidecarConfig, ReadsTheToolTestSwitches) {
    SidecarConfig config;
    EXPECT_EQ(apply_arguments(
                  {"--test-tools-steps", "--test-tools-chunk-bytes=4096", "--test-tools-quota=0"},
                  config),
              std::nullopt);
    EXPECT_TRUE(config.test_tools_steps);
    EXPECT_EQ(config.test_tools_chunk_bytes, 4096u);
    EXPECT_EQ(config.test_tools_quota_bytes, 0u);
    for (const auto bad : {"--test-tools-chunk-bytes=0", "--test-tools-chunk-bytes=",
                           "--test-tools-chunk-bytes=-1", "--test-tools-quota=1k",
                           "--test-tools-quota=99999999999999999999", "--test-tools-step"}) {
        // A fresh config for each bad switch, so that no earlier one can affect the result.
        SidecarConfig other;
        EXPECT_NE(apply_arguments({bad}, other), std::nullopt) << bad;
    }
}

// The pace is 0 unless the switch is given. It takes plain digits without a unit and has an upper
// bound, since 60001 is refused.
TEST(SidecarConfig, ReadsTheUcsPace) {
    SidecarConfig config;
    EXPECT_EQ(config.test_ucs_pace.count(), 0);
    EXPECT_EQ(apply_arguments({"--test-ucs-pace-ms=250"}, config), std::nullopt);
    EXPECT_EQ(config.test_ucs_pace.count(), 250);
    for (const auto bad : {"--test-ucs-pace-ms=", "--test-ucs-pace-ms=-1", "--test-ucs-pace-ms=1s",
                           "--test-ucs-pace-ms=60001"}) {
        SidecarConfig other;
        EXPECT_NE(apply_arguments({bad}, other), std::nullopt) << bad;
    }
}

// The delay takes a plain number of milliseconds, so "2s" is refused, and the pipeline switch
// takes no value at all.
TEST(SidecarConfig, ReadsTheScanTestSwitches) {
    SidecarConfig config;
    EXPECT_EQ(apply_arguments({"--test-scan-pipeline", "--test-scan-file-delay-ms=25"}, config),
              std::nullopt);
    EXPECT_TRUE(config.test_scan_pipeline);
    EXPECT_EQ(config.test_scan_file_delay_ms, 25u);
    for (const auto bad : {"--test-scan-file-delay-ms=", "--test-scan-file-delay-ms=-1",
                           "--test-scan-file-delay-ms=2s", "--test-scan-pipeline=on"}) {
        SidecarConfig other;
        EXPECT_NE(apply_arguments({bad}, other), std::nullopt) << bad;
    }
}

// An absolute XDG_DATA_HOME wins over HOME, and an app directory set to an empty string counts as
// not set. All three cases must mark the directory as defaulted and leave one notice.
TEST(SidecarConfig, FallsBackToThePerUserDataDirectoryAndSaysSo) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string app_dir;
    };
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/com.quillarby.desktop"},
        {{{"QUILLARBY_APP_DIR", ""}, {"HOME", "/home/u"}},
         "/home/u/.local/share/com.quillarby.desktop"},
        // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
        {{{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}},
         "/home/u/.local/share/com.quillarby.desktop"},
    };
    for (const auto& c : cases) {
        const auto config = load_config(env_of(c.env));
        EXPECT_EQ(config.app_dir, c.app_dir);
        EXPECT_EQ(config.data_dir, std::filesystem::path(c.app_dir) / "sidecar");
        EXPECT_TRUE(config.app_dir_defaulted);
        // Fatal, because the next line reads the first notice.
        ASSERT_EQ(config.notices.size(), 1u);
        EXPECT_NE(config.notices[0].find("QUILLARBY_APP_DIR is not set"), std::string::npos);
    }
}

// The whole text must be digits. Parsers such as strtol would take "+5", " 7" or the start of
// "12a", so these cases guard against a looser reading; 0 and a number too large for a pid are
// refused too.
TEST(SidecarConfig, HostPidMustBeAPositiveDecimalNumber) {
    const std::pair<std::string, std::optional<pid_t>> cases[] = {
        {"1", 1},
        {"123456", 123456},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {" 7", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_host_pid(text), expected) << '"' << text << '"';
    }
    // A pid that cannot be read does not stop the start: the field stays empty and a notice says
    // so.
    const auto unwatched =
        load_config(env_of({{"QUILLARBY_APP_DIR", "/a"}, {"QUILLARBY_HOST_PID", "x"}}));
    EXPECT_FALSE(unwatched.host_pid);
    EXPECT_EQ(unwatched.notices.size(), 1u);
}

} // namespace
} // namespace quillarby::sidecar
