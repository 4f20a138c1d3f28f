/*
 * Drives the settings routes that act on the machine at once, through a Dispatcher and without a
 * network connection: installing the bridge scripts, trying an AI endpoint and listing audio
 * devices. A test first calls open(), which fills the config, builds the router and the store and
 * registers the routes; until then dispatcher_ is null and call() cannot be used. Requests then go
 * through call(), and the tests look at the status, the JSON answer and, for deploys, the files
 * written. All paths lie in a temporary folder owned by the fixture.
 */
#include "dispatch_json.h"
#include "http/dispatcher.h"
#include "joined_migrations.h"
#include "routes/settings.h"
#include "settings/bridge_deployment.h"
#include "sound_fixtures.h"
#include "store/core_schema.h"
#include "temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kSettingsActionsToken = "settings-token";

/// The settings routes that act at once (deploy, AI test, audio devices), with a standard REAPER
/// folder that a test may leave out.
class SidecarSettingsActions : public ::testing::Test {
protected:
    // Takes the paths a test wants in the config before the routes are registered. It can be
    // called again within a test to carry on with another config over the same database file.
    void open(const std::string& standard_resource, const fs::path& audio_devices = {}) {
        config_.data_dir = dir_.path() / "data";
        config_.test_reaper_resource = standard_resource;
        config_.test_audio_devices = audio_devices;
        router_ = std::make_unique<Router>();
        store_ = std::make_unique<Store>(
            dir_.path() / kDatabaseFileName,
            testing::joined_migrations({core_migrations(), settings_migrations()}));
        RouteContext context{*router_, streams_, *store_, config_};
        register_settings_routes(context);
        dispatcher_ = std::make_unique<Dispatcher>(kSettingsActionsToken, *router_);
    }

    std::pair<http::status, json> call(http::verb method, const std::string& target,
                                       const std::string& body = {}) {
        return testing::dispatch_json(*dispatcher_, kSettingsActionsToken, method, target, body);
    }

    std::pair<http::status, json> deploy(const json& body) {
        return call(http::verb::post, "/settings/bridge/deploy", body.dump());
    }

    // Reads the bridge section back through the preferences route, so the checks see the state a
    // client would see and not the deploy answer repeated.
    json bridge() { return call(http::verb::get, "/settings/preferences").second["bridge"]; }

    fs::path folder(const std::string& name) {
        const auto path = dir_.path() / name;
        fs::create_directories(path);
        return path;
    }

    testing::TempDir dir_;
    SidecarConfig config_;
    WsRegistry streams_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

TEST_F(SidecarSettingsActions, DeploysIntoTheStandardFolderAndReportsTheBridgeInstalled) {
    const auto standard = folder("REAPER");
    open(standard.string());
    EXPECT_EQ(bridge()["state"], "not_installed");
    // An empty bridgeDir stands for the standard folder, and the answer names the folder that was
    // really used.
    const auto [status, answer] = deploy({{"bridgeDir", ""}});
    ASSERT_EQ(status, http::status::ok) << answer;
    EXPECT_EQ(answer["bridgeDir"], standard.string());
    EXPECT_TRUE(fs::is_regular_file(standard / "Scripts/Quillarby Bridge/quillarby_bridge.lua"));
    EXPECT_TRUE(fs::is_regular_file(standard / "Scripts/Quillarby Bridge/bridge.json"));
    // The files are in place but no REAPER runs here, so installed is the furthest state this test
    // can reach.
    EXPECT_EQ(bridge()["state"], "installed_not_running");
    EXPECT_EQ(bridge()["installed"], true);
    EXPECT_EQ(bridge()["bridgeDir"], standard.string());
}

TEST_F(SidecarSettingsActions, WithoutAStandardFolderAsksForOneAndDeploysIntoTheChosenOne) {
    // The value "none" leaves the machine without a standard folder, so an empty bridgeDir has
    // nothing to fall back on and gets 404.
    open("none");
    const auto [status, answer] = deploy({{"bridgeDir", ""}});
    EXPECT_EQ(status, http::status::not_found);
    EXPECT_EQ(answer["error"]["code"], "reaper_resource_not_found");
    EXPECT_EQ(bridge()["state"], "not_installed");

    // The space in the name also checks that such a path survives the way from the JSON to the
    // file system.
    const auto chosen = folder("portable REAPER");
    const auto [chosen_status, chosen_answer] = deploy({{"bridgeDir", chosen.string()}});
    ASSERT_EQ(chosen_status, http::status::ok) << chosen_answer;
    EXPECT_EQ(chosen_answer["bridgeDir"], chosen.string());
    EXPECT_TRUE(fs::is_regular_file(chosen / "Scripts/Quillarby Bridge/quillarby_bridge.lua"));
}

TEST_F(SidecarSettingsActions, RefusesAnUnusableFolderWithoutWritingAnything) {
    open("none");
    // A path that exists but is a regular file, to tell a check for a directory from a mere check
    // for existence.
    testing::write_text_file(dir_.path() / "a-file", "x");
    struct Case {
        json body;
        http::status status;
    };
    // The first three bodies are well formed and fail on the folder itself: not absolute, not
    // there, not a directory. The last two have the wrong shape.
    const std::vector<Case> cases = {
        {{{"bridgeDir", "relative/REAPER"}}, http::status::unprocessable_entity},
        {{{"bridgeDir", (dir_.path() / "missing").string()}}, http::status::unprocessable_entity},
        {{{"bridgeDir", (dir_.path() / "a-file").string()}}, http::status::unprocessable_entity},
        {{{"bridgeDir", 7}}, http::status::unprocessable_entity},
        {json::array(), http::status::unprocessable_entity},
    };
    for (const auto& c : cases) {
        const auto [status, answer] = deploy(c.body);
        EXPECT_EQ(status, c.status) << c.body;
        // A refusal may come as an error object or as a detail list, depending on which check
        // turns the body down, so either is accepted.
        EXPECT_TRUE(answer.contains("error") || answer.contains("detail")) << c.body;
    }
    // The refused deploy must not have created the folder it was pointed at.
    EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
    EXPECT_EQ(bridge()["state"], "not_installed");
}

TEST_F(SidecarSettingsActions, AnswersTheAiTestFromTheForm) {
    open("none");
    struct Case {
        const char* name;
        json body;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"typed key",
         {{"apiBase", "https://llm.example/v1"},
          {"model", "m"},
          {"verifyTools", true},
          {"apiKey", "sk-1"}},
         true},
        {"no key stored",
         {{"apiBase", "https://llm.example/v1"}, {"model", "m"}, {"verifyTools", true}},
         false},
        {"key cleared",
         {{"apiBase", "https://llm.example/v1"},
          {"model", "m"},
          {"verifyTools", true},
          {"apiKey", nullptr}},
         false},
        {"local server",
         {{"apiBase", "http://127.0.0.1:11434/v1"}, {"model", "qwen3"}, {"verifyTools", true}},
         true},
        {"blank model",
         {{"apiBase", "https://llm.example/v1"},
          {"model", " "},
          {"verifyTools", true},
          {"apiKey", "k"}},
         false},
        {"not a URL",
         {{"apiBase", "llm.example"}, {"model", "m"}, {"verifyTools", true}, {"apiKey", "k"}},
         false},
        {"other scheme",
         {{"apiBase", "file:///etc"}, {"model", "m"}, {"verifyTools", true}, {"apiKey", "k"}},
         false},
    };
    for (const auto& c : cases) {
        const auto [status, answer] = call(http::verb::post, "/settings/ai/test", c.body.dump());
        // A failed trial is still a successful request: the outcome is in "ok", and the status
        // stays 200.
        ASSERT_EQ(status, http::status::ok) << c.name;
        EXPECT_EQ(answer["ok"], c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(answer["toolCapability"]["status"], "native_tools_verified") << c.name;
        }
    }
    // These bodies lack required fields, have fields of the wrong type or are not JSON, so they
    // are refused with 422 before a trial is made.
    for (const char* body : {"{}", R"({"apiBase": 1, "model": "m"})",
                             R"({"apiBase": "https://a/v1", "model": "m", "apiKey": 5})", "nope"}) {
        EXPECT_EQ(call(http::verb::post, "/settings/ai/test", body).first,
                  http::status::unprocessable_entity)
            << body;
    }
}

TEST_F(SidecarSettingsActions, ListsTheConfiguredAudioDevices) {
    const auto file = dir_.path() / "devices.json";
    // Entries that make no sense are mixed in on purpose: 3 and the empty name among the inputs,
    // -1 and "x" among the rates. They are dropped one by one, and the good entries beside them
    // remain.
    testing::write_text_file(file, R"json({"inputs": ["Mic", 3, ""], "outputs": ["Speakers"],
        "sampleRates": [44100, 48000, -1, "x"], "defaultLabel": "Default (Speakers)"})json");
    open("none", file);
    EXPECT_EQ(call(http::verb::get, "/settings/audio-devices").second,
              json({{"inputs", {"Mic"}},
                    {"outputs", {"Speakers"}},
                    {"sampleRates", {44100, 48000}},
                    {"defaultLabel", "Default (Speakers)"}}));
}

TEST_F(SidecarSettingsActions, AudioDevicesAreEmptyWithoutAListAndAnErrorForABrokenOne) {
    open("none");
    EXPECT_EQ(call(http::verb::get, "/settings/audio-devices").second["inputs"], json::array());
    const auto broken = dir_.path() / "broken.json";
    testing::write_text_file(broken, "{");
    // Opening again swaps in the broken list. It must give an error and not empty lists, which
    // would look the same as a machine without devices.
    open("none", broken);
    const auto [status, answer] = call(http::verb::get, "/settings/audio-devices");
    EXPECT_EQ(status, http::status::internal_server_error);
    EXPECT_EQ(answer["error"]["code"], "audio_devices_unavailable");
}

} // namespace
} // namespace quillarby::sidecar
