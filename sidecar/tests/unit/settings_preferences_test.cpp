/*
 * Checks how the preferences route validates, saves and returns the settings, and what it leaves
 * on disk beside the database: the API key file and the shortcuts in the desktop config. Tests
 * start from full_body(), change a part of it and send it with put(); get() reads it back as a
 * client would, while stored_document() looks straight into the table to see whether a refused
 * save left a row. open() rebuilds the store and the routes over the same temporary folder, which
 * stands for a restart. Tests that change config_ call it again before they save.
 */
#include "dispatch_json.h"
#include "http/dispatcher.h"
#include "joined_migrations.h"
#include "routes/settings.h"
#include "settings/preferences.h"
#include "store/core_schema.h"
#include "temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;

constexpr const char* kSettingsPreferencesToken = "settings-token";

// A valid body with all sections filled, built anew for each call so that a test can change its
// copy freely. Several values differ from the defaults, such as streamResponse false and 96000
// instead of 48000, so a save that was lost would show. It has no apiKey; tests that need one add
// it.
json full_body() {
    return json::parse(R"({
      "api": {"apiBase": "https://llm.example/v1", "model": "m-1", "streamResponse": false, "showTokenUsage": true},
      "bridge": {"bridgeDir": "/home/me/.config/REAPER"},
      "plugins": {"instrumentTarget": "new-track", "hideOfflineHardware": false, "favoritesFirst": true},
      "audio": {"sampleRate": 96000, "inputDevice": "Mic", "outputDevice": ""},
      "pet": {"memory": {"nickname": "Boss", "vxCallName": "Pip", "relationship": "friend", "preferences": ""}},
      "shortcuts": {"version": 1, "overrides": {"sounds.preview.playPause": ["KeyP"], "app.chat.new": []}}
    })");
}

std::vector<Migration> settings_preferences_migrations() {
    return testing::joined_migrations({core_migrations(), settings_migrations()});
}

/// The settings routes over a store in a temporary data folder, called without sockets.
class SidecarSettings : public ::testing::Test {
protected:
    // Opens at once, so a test begins with working routes over an empty folder.
    SidecarSettings() { open(); }

    void open() {
        config_.data_dir = dir_.path();
        router_ = std::make_unique<Router>();
        // The old store is closed before the next one opens the same database file; assigning
        // directly would have both open for a moment.
        store_.reset();
        store_ = std::make_unique<Store>(dir_.path() / kDatabaseFileName, settings_preferences_migrations());
        RouteContext context{*router_, streams_, *store_, config_};
        register_settings_routes(context);
        dispatcher_ = std::make_unique<Dispatcher>(kSettingsPreferencesToken, *router_);
    }

    std::pair<http::status, json> call(http::verb method, const std::string& body = {},
                                       const std::string& target = "/settings/preferences") {
        return testing::dispatch_json(*dispatcher_, kSettingsPreferencesToken, method, target, body);
    }

    json get() { return call(http::verb::get).second; }
    std::pair<http::status, json> put(const json& body) {
        return call(http::verb::put, body.dump());
    }

    // Reads the row behind the route's back. An empty string means that there is no row, so
    // nothing has ever been saved.
    std::string stored_document() {
        return store_->with([](Database& db) {
            auto select = db.prepare("SELECT document FROM user_preferences WHERE id = 1");
            return select.step() ? select.column_text(0) : std::string();
        });
    }

    testing::TempDir dir_;
    SidecarConfig config_;
    WsRegistry streams_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

TEST_F(SidecarSettings, AnswersDefaultsBeforeAnySave) {
    const json answer = get();
    // Whole objects are compared, so a field added to the answer fails here as well as a changed
    // default.
    EXPECT_EQ(answer["api"],
              json::parse(R"({"apiBase":"","model":"","streamResponse":true,"showTokenUsage":true,
        "apiKeyConfigured":false,"apiKeyMask":"","apiKeyDeletionPending":false})"));
    EXPECT_EQ(answer["bridge"]["state"], "not_installed");
    EXPECT_EQ(answer["audio"],
              json::parse(R"({"sampleRate":48000,"inputDevice":"","outputDevice":""})"));
    // These three sections are left out until they are saved, unlike api, bridge and audio, which
    // are answered with defaults.
    EXPECT_FALSE(answer.contains("plugins"));
    EXPECT_FALSE(answer.contains("pet"));
    EXPECT_FALSE(answer.contains("shortcuts"));
}

TEST_F(SidecarSettings, SavesEverySectionAndKeepsItAcrossARestart) {
    const auto [status, saved] = put(full_body());
    ASSERT_EQ(status, http::status::ok) << saved.dump();
    EXPECT_EQ(saved["api"]["model"], "m-1");
    EXPECT_EQ(saved["api"]["streamResponse"], false);
    EXPECT_EQ(saved["bridge"]["bridgeDir"], "/home/me/.config/REAPER");
    EXPECT_EQ(saved["plugins"], full_body()["plugins"]);
    EXPECT_EQ(saved["audio"]["sampleRate"], 96000);
    EXPECT_EQ(saved["pet"], full_body()["pet"]);
    EXPECT_EQ(saved["shortcuts"], full_body()["shortcuts"]);

    // The comparison after reopening covers the full answer, so whatever lived in memory alone
    // would be missed here.
    open();
    EXPECT_EQ(get(), saved);

    json next = full_body();
    // An empty object must replace the stored overrides. If a save merged the two, a shortcut the
    // user removed would come back.
    next["shortcuts"]["overrides"] = json::object();
    next["audio"]["sampleRate"] = 0;
    const auto [again, answer] = put(next);
    ASSERT_EQ(again, http::status::ok);
    EXPECT_EQ(answer["shortcuts"]["overrides"], json::object()) << "a removed override is gone";
    EXPECT_EQ(answer["audio"]["sampleRate"], 48000) << "0 reads as the default rate";
}

TEST_F(SidecarSettings, RefusesABadBodyWithTheDetailListAndStoresNothing) {
    struct Case {
        const char* name;
        // Damages a valid body in a single place, so the answer must hold exactly one detail
        // entry, and loc must give the path to that place.
        std::function<void(json&)> spoil;
        json loc;
    };
    // Two of the sample rates look at integer width. 4295011396 is 2^32 + 44100, which would turn
    // into a believable 44100 if it were cut to 32 bits. 18446744073709551615 is 2^64 - 1, which
    // would read as -1 in a signed 64-bit integer. Both have to be refused by value before they
    // are narrowed.
    const std::vector<Case> cases = {
        {"missing section", [](json& b) { b.erase("audio"); }, {"body", "audio"}},
        {"section not an object", [](json& b) { b["bridge"] = "x"; }, {"body", "bridge"}},
        {"text field as number", [](json& b) { b["api"]["model"] = 3; }, {"body", "api", "model"}},
        {"flag as text",
         [](json& b) { b["api"]["streamResponse"] = "yes"; },
         {"body", "api", "streamResponse"}},
        {"key as number", [](json& b) { b["api"]["apiKey"] = 12; }, {"body", "api", "apiKey"}},
        {"unknown instrument target",
         [](json& b) { b["plugins"]["instrumentTarget"] = "anywhere"; },
         {"body", "plugins", "instrumentTarget"}},
        {"negative sample rate",
         [](json& b) { b["audio"]["sampleRate"] = -1; },
         {"body", "audio", "sampleRate"}},
        {"sample rate past its field",
         [](json& b) { b["audio"]["sampleRate"] = 4295011396ULL; },
         {"body", "audio", "sampleRate"}},
        {"sample rate past every integer",
         [](json& b) { b["audio"]["sampleRate"] = 18446744073709551615ULL; },
         {"body", "audio", "sampleRate"}},
        {"fractional sample rate",
         [](json& b) { b["audio"]["sampleRate"] = 44100.5; },
         {"body", "audio", "sampleRate"}},
        {"pet memory not an object",
         [](json& b) { b["pet"]["memory"] = json::array(); },
         {"body", "pet", "memory"}},
        {"shortcut version 2",
         [](json& b) { b["shortcuts"]["version"] = 2; },
         {"body", "shortcuts", "version"}},
        {"chord list with a number",
         [](json& b) { b["shortcuts"]["overrides"]["app.chat.new"] = {1}; },
         {"body", "shortcuts", "overrides", "app.chat.new"}},
    };
    for (const auto& c : cases) {
        json body = full_body();
        c.spoil(body);
        const auto [status, answer] = put(body);
        EXPECT_EQ(status, http::status::unprocessable_entity) << c.name;
        ASSERT_TRUE(answer["detail"].is_array()) << c.name;
        ASSERT_EQ(answer["detail"].size(), 1u) << c.name << answer.dump();
        EXPECT_EQ(answer["detail"][0]["loc"], c.loc) << c.name;
        EXPECT_TRUE(answer["detail"][0]["msg"].is_string()) << c.name;
    }
    // Checked once after the loop: had a single case been accepted, its row would still be here.
    EXPECT_EQ(stored_document(), "");

    const auto [status, answer] = call(http::verb::put, "not json");
    EXPECT_EQ(status, http::status::unprocessable_entity);
    EXPECT_TRUE(answer["detail"].is_array());
}

TEST_F(SidecarSettings, RefusesHostileBodiesAsBadInputAndStoresNothing) {
    const std::string body = full_body().dump();
    // Edits the serialized text, because a number like 1e400 cannot be held in a json value and
    // dumped again. The field has to be spelled as dump() writes it, without spaces; if it were
    // not found, replace() would throw and the test would fail.
    const auto with = [&](std::string_view field, const std::string& value) {
        std::string text = body;
        const auto at = text.find(field);
        text.replace(at, field.size(), value);
        return text;
    };
    // The brackets balance, so the first text is refused for its 60,000 levels and not for bad
    // syntax. 1e400 lies beyond the largest double, about 1.8e308, in both directions.
    const std::string cases[] = {
        // Deep enough to overflow the stack of a recursive copy of the plug-in settings.
        with(R"("favoritesFirst":true)",
             R"("favoritesFirst":)" + std::string(60'000, '[') + std::string(60'000, ']')),
        with(R"("sampleRate":96000)", R"("sampleRate":1e400)"),
        with(R"("sampleRate":96000)", R"("sampleRate":-1e400)"),
    };
    for (const auto& text : cases) {
        const auto [status, answer] = call(http::verb::put, text);
        // The message is cut to 200 characters, so a failing case does not flood the test output.
        EXPECT_EQ(status, http::status::unprocessable_entity) << answer.dump().substr(0, 200);
        ASSERT_TRUE(answer["detail"].is_array()) << answer.dump().substr(0, 200);
        ASSERT_EQ(answer["detail"].size(), 1u);
        // The location stops at the body, since the text is turned down while being parsed, before
        // any field is known.
        EXPECT_EQ(answer["detail"][0]["loc"], json::array({"body"}));
        EXPECT_EQ(answer["detail"][0]["type"], "json_invalid");
    }
    EXPECT_EQ(stored_document(), "");
}

TEST_F(SidecarSettings, KeepsTheApiKeyOutOfTheDatabaseAndMasked) {
    json body = full_body();
    // The spaces around the key must be trimmed before it is masked: the last four characters come
    // out as "cdef" and not as "ef" with two spaces.
    body["api"]["apiKey"] = "  sk-live-0123456789abcdef  ";
    auto [status, answer] = put(body);
    ASSERT_EQ(status, http::status::ok);
    EXPECT_EQ(answer["api"]["apiKeyConfigured"], true);
    EXPECT_EQ(answer["api"]["apiKeyMask"], "********cdef");
    EXPECT_EQ(stored_document().find("sk-live"), std::string::npos);

    struct stat info {};
    const auto key_file = dir_.path() / "credentials" / "quillarby.api-key";
    {
        std::ifstream in(key_file);
        const std::string kept((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(kept.find("sk-live"), std::string::npos) << "the key is never kept in the clear";
    }
    ASSERT_EQ(::stat(key_file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. Reading and writing are for the owner alone;
    // the folder also needs the execute bit, without which its owner could not enter it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir_.path() / "credentials").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Three ways of not sending a key follow. A missing field and a blank one keep what is stored,
    // so a form can be saved without typing the key again. An explicit null removes the key and
    // its file.
    body["api"].erase("apiKey");
    EXPECT_EQ(put(body).second["api"]["apiKeyConfigured"], true) << "absent keeps the key";
    body["api"]["apiKey"] = "   ";
    EXPECT_EQ(put(body).second["api"]["apiKeyConfigured"], true) << "blank keeps the key";
    body["api"]["apiKey"] = nullptr;
    answer = put(body).second;
    EXPECT_EQ(answer["api"]["apiKeyConfigured"], false);
    EXPECT_EQ(answer["api"]["apiKeyMask"], "");
    EXPECT_EQ(answer["api"]["apiKeyDeletionPending"], false);
    EXPECT_FALSE(std::filesystem::exists(key_file));
}

TEST_F(SidecarSettings, DiscardsStrayKeyFilesAtStart) {
    json body = full_body();
    body["api"]["apiKey"] = "sk-kept-key-0000";
    ASSERT_EQ(put(body).first, http::status::ok);
    const auto credentials = dir_.path() / "credentials";
    // Left by saves that were cut short: a staged key of an uncommitted version and the
    // temporary file of earlier releases.
    for (const char* stray : {"quillarby.api-key.staged-9", "quillarby.api-key.tmp"}) {
        // The temporary stream closes at the end of the statement, so the stray file is fully
        // written before open() runs.
        std::ofstream(credentials / stray) << "sk-stray-key-9999";
    }
    open();
    // The stray key ends in 9999 and the saved one in 0000, so the mask tells which of them is in
    // use after the start.
    EXPECT_EQ(get()["api"]["apiKeyMask"], "********0000");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(credentials)) {
        left.push_back(entry.path().filename().string());
    }
    // Comparing the whole listing shows both that the strays are gone and that the real key file
    // was not swept away with them.
    EXPECT_EQ(left, std::vector<std::string>{"quillarby.api-key"});
}

TEST_F(SidecarSettings, AKeyKeptInTheClearByAnEarlierReleaseIsMaskedAtStart) {
    json body = full_body();
    body["api"]["apiKey"] = "sk-old-key-4321";
    ASSERT_EQ(put(body).first, http::status::ok);
    const auto key_file = dir_.path() / "credentials" / "quillarby.api-key";
    // Overwrites the saved file with the plain key, to put the folder in the state that open() has
    // to convert.
    std::ofstream(key_file, std::ios::trunc) << "sk-old-key-4321";
    open();
    EXPECT_EQ(get()["api"]["apiKeyMask"], "********4321");
    std::ifstream in(key_file);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    // The file now holds the very text that the answer shows, so the plain key is no longer on
    // disk there.
    EXPECT_EQ(kept, "********4321");
}

TEST_F(SidecarSettings, AiHealthIsNeverReadyInTheStandIn) {
    auto body = full_body();
    body["api"]["apiKey"] = "sk-test-0123456789";
    // A key is saved first, so the answer below cannot be put down to a missing key.
    ASSERT_EQ(call(http::verb::put, body.dump()).first, http::status::ok);
    const auto [status, answer] = call(http::verb::get, {}, "/settings/ai/health");
    EXPECT_EQ(status, http::status::ok);
    EXPECT_EQ(answer, json::parse(R"({"ready": false, "status": "not_configured"})"));
    // The path exists but takes no POST, so the answer is 405 and not 404.
    EXPECT_EQ(call(http::verb::post, {}, "/settings/ai/health").first,
              http::status::method_not_allowed);
}

// A file that cannot be opened gives nullopt, while one that is not valid JSON makes parse() throw
// and so fails the test.
std::optional<json> read_file_json(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    return json::parse(in);
}

TEST_F(SidecarSettings, WritesTheShortcutsWholeIntoTheDesktopConfigOnAGoodSave) {
    // The constructor has already opened the routes without this folder, so open() is called again
    // below, once the file to be changed exists.
    config_.app_dir = dir_.path() / "app";
    std::filesystem::create_directories(config_.app_dir);
    const auto config_file = config_.app_dir / "vx_config.json";
    std::ofstream(config_file)
        << R"({"keep": 1, "shortcuts": {"version": 1, "overrides": {"x": []}}})";
    open();

    json body = full_body();
    body["shortcuts"]["overrides"] = {{"app.window.toggleVisibility", {"Alt+KeyK"}}};
    ASSERT_EQ(put(body).first, http::status::ok);
    // "keep" is untouched while the old override "x" is gone: the shortcuts section is replaced as
    // a whole, and the rest of the file stays as it was.
    EXPECT_EQ(read_file_json(config_file), json::parse(R"({"keep": 1, "shortcuts": {"version": 1,
                  "overrides": {"app.window.toggleVisibility": ["Alt+KeyK"]}}})"));

    body["shortcuts"]["overrides"] = 3;
    ASSERT_EQ(put(body).first, http::status::unprocessable_entity);
    EXPECT_EQ(read_file_json(config_file)->at("shortcuts")["overrides"],
              json::parse(R"({"app.window.toggleVisibility": ["Alt+KeyK"]})"))
        << "a refused save leaves the file alone";
    // No temporary file may remain beside the config, neither from the good save nor from the
    // refused one.
    EXPECT_FALSE(std::filesystem::exists(config_file.string() + ".tmp"));
}

TEST_F(SidecarSettings, AnUnwritableDesktopConfigFailsTheWholeSave) {
    config_.app_dir = dir_.path() / "app";
    // A folder where the file should be: the rename over it fails.
    std::filesystem::create_directories(config_.app_dir / "vx_config.json" / "x");
    open();
    // The body itself is valid, so the config file is the sole cause of the failure. The empty
    // document afterwards shows that the database is not left ahead of the file: both are saved or
    // neither is.
    const auto [status, answer] = put(full_body());
    EXPECT_EQ(status, http::status::internal_server_error) << answer.dump();
    EXPECT_EQ(stored_document(), "");
}

TEST_F(SidecarSettings, TheTestSwitchFailsOnlyTheNextSave) {
    config_.app_dir = dir_.path() / "app";
    config_.test_fail_save_flag = dir_.path() / "fail-next-save";
    open();
    // The flag is created after open(), so it has to be looked for at the time of the save and not
    // once at the start.
    std::ofstream(config_.test_fail_save_flag) << "";
    const auto [status, answer] = put(full_body());
    EXPECT_EQ(status, http::status::internal_server_error);
    EXPECT_EQ(answer["error"]["code"], "save_failed");
    EXPECT_EQ(stored_document(), "");
    EXPECT_FALSE(std::filesystem::exists(config_.app_dir / "vx_config.json"));
    // The failed save uses up the flag, which is why the same body goes through on the next try.
    EXPECT_FALSE(std::filesystem::exists(config_.test_fail_save_flag));
    EXPECT_EQ(put(full_body()).first, http::status::ok);
    // The test never creates app_dir itself, so a good save must also work when the folder was not
    // there before.
    EXPECT_TRUE(std::filesystem::exists(config_.app_dir / "vx_config.json"));
}

TEST(SidecarPreferencesMask, ShowsAtMostTheLastFourCharacters) {
    // Keys of up to eight characters show nothing, as four of eight would give away half. From
    // nine on, the last four appear. The asterisks number eight whatever the length, so they do
    // not tell how long the key is.
    EXPECT_EQ(mask_api_key("short"), "********");
    EXPECT_EQ(mask_api_key("12345678"), "********");
    EXPECT_EQ(mask_api_key("123456789"), "********6789");
}

} // namespace
} // namespace quillarby::sidecar
