/*
 * Calls the chat routes through a Dispatcher over a database file in a temporary folder and checks
 * the JSON answers. Chats are seeded directly through ChatStore and read through the routes, while
 * skill presets are both saved and read through them. After reopen() the same file is served by a
 * new store, router and dispatcher, so whatever a test still sees has come from disk. Each test
 * has its own folder and so starts with no chats and no saved presets.
 */
#include "chat/chat_schema.h"
#include "chat/chat_seed.h"
#include "chat/chat_store.h"
#include "chat/chat_store_schema.h"
#include "dispatch_json.h"
#include "http/dispatcher.h"
#include "joined_migrations.h"
#include "routes/chat.h"
#include "store/core_schema.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <vector>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;

// Given to the dispatcher and passed along with each call, so that the two agree.
constexpr const char* kChatRoutesToken = "chat-token";

// If the chat routes come to use tables of another part, that part's list has to be added here
// too.
std::vector<Migration> chat_routes_migrations() {
    return testing::joined_migrations(
        {core_migrations(), chat_schema_migrations(), chat_store_migrations()});
}

/// The chat routes over a store in a temporary data folder, called without sockets; `reopen`
/// stands for a restart.
class SidecarChat : public ::testing::Test {
protected:
    // The first start takes the same path as a later restart, so both are set up alike.
    SidecarChat() { reopen(); }

    void reopen() {
        // Taken down before the router it was built on is replaced in the next step.
        dispatcher_.reset();
        router_ = std::make_unique<Router>();
        // Without this reset the new store would be constructed while the old one still had the
        // file open, because make_unique runs before the assignment lets go of the old object.
        // That would not be a restart.
        store_.reset();
        store_ = std::make_unique<Store>(dir_.path() / kDatabaseFileName, chat_routes_migrations());
        config_.data_dir = dir_.path();
        RouteContext context{*router_, streams_, *store_, config_};
        register_chat_routes(context);
        dispatcher_ = std::make_unique<Dispatcher>(kChatRoutesToken, *router_);
        // Made anew as well, since the previous one was built on the store that has just been
        // replaced.
        chats_ = std::make_unique<ChatStore>(*store_);
    }

    std::pair<http::status, json> call(http::verb method, const std::string& target,
                                       const std::string& body = {}) {
        return testing::dispatch_json(*dispatcher_, kChatRoutesToken, method, target, body);
    }
    // A wrong status is recorded but does not stop the test, and the body is returned either way;
    // the failure message carries the target and the answer.
    json get_ok(const std::string& target) {
        auto [status, body] = call(http::verb::get, target);
        EXPECT_EQ(status, http::status::ok) << target << " " << body.dump();
        return body;
    }
    std::pair<http::status, json> save_preset(const std::string& skill, const json& body) {
        return call(http::verb::post, "/chat/skills/" + skill + "/profile-revisions", body.dump());
    }

    // Declared first and therefore destroyed last, after the store whose database file lies inside
    // it.
    testing::TempDir dir_;
    SidecarConfig config_;
    WsRegistry streams_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<ChatStore> chats_;
};

TEST_F(SidecarChat, AnswersSessionsMessagesAndCompositionsAndKeepsThemAcrossARestart) {
    // "Door" has three revisions and headIndex 1, which counts from 0: the current clip is the one
    // with asset 2, reported as revision 2 of 3. One message gives its metadata as an object and
    // the other as JSON text, to cover both forms. The second composition has no list of revisions
    // and must come out with just revision 1.
    const auto ids = seed_chats(*chats_, json::parse(R"({"chats": [
      {"title": "Empty"},
      {"title": "Door", "messages": [
         {"role": "user", "message": "a heavy door", "metadata": {"turnId": "t1"}},
         {"role": "assistant", "message": "Here it is.", "metadata": "{\"tokenUsage\":{\"prompt_tokens\":3}}"}],
       "workflow": {"workflowId": "w1", "status": "running", "steps": []},
       "compositions": [
         {"id": "cmp-door", "turnId": "t1", "prompt": "a heavy door", "createdAt": 100, "updatedAt": 200,
          "revisionClips": [[{"id": "c1", "assetId": 1}], [{"id": "c1", "assetId": 2}], [{"id": "c1", "assetId": 3}]],
          "headIndex": 1},
         {"id": "cmp-video", "videoSound": {"markerCount": 2}, "clips": []}]}
    ]})"));
    ASSERT_EQ(ids.size(), 2u);
    const auto door = std::to_string(ids[1]);

    // The same checks run on the freshly seeded store and again after a restart. Only the workflow
    // status is expected to differ between the two passes.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "before the restart" : "after the restart");
        const auto sessions = get_ok("/chat/sessions")["sessions"];
        ASSERT_EQ(sessions.size(), 2u);
        EXPECT_EQ(sessions[0]["id"], ids[1]) << "the chat changed last comes first";
        EXPECT_EQ(sessions[0]["title"], "Door");
        EXPECT_EQ(sessions[0]["message_count"], 2);
        EXPECT_EQ(sessions[1]["message_count"], 0);
        for (const char* key : {"updated_at", "last_opened_at", "created_at"}) {
            EXPECT_TRUE(sessions[0][key].is_string()) << key;
        }

        const auto messages = get_ok("/chat/sessions/" + door + "/messages");
        ASSERT_EQ(messages["messages"].size(), 2u);
        EXPECT_EQ(messages["messages"][0]["role"], "user");
        EXPECT_EQ(messages["messages"][0]["chat_id"], ids[1]);
        // Parsed before comparing, so the check depends on the value of turnId and not on how the
        // object was turned into text.
        EXPECT_EQ(
            json::parse(messages["messages"][0]["metadata_json"].get<std::string>())["turnId"],
            "t1");
        // This metadata was seeded as text and must come back character for character.
        EXPECT_EQ(messages["messages"][1]["metadata_json"],
                  "{\"tokenUsage\":{\"prompt_tokens\":3}}");
        // A plan running when the sidecar stopped can never finish: it comes back interrupted.
        EXPECT_EQ(messages["workflow"]["status"], run == 0 ? "running" : "interrupted");
        EXPECT_EQ(messages["workflow"]["chatId"], ids[1]);
        EXPECT_TRUE(messages["videoSoundJob"].is_null());

        const auto compositions =
            get_ok("/chat/sessions/" + door + "/compositions")["compositions"];
        ASSERT_EQ(compositions.size(), 2u);
        const auto& composition = compositions[0];
        EXPECT_EQ(composition["id"], "cmp-door");
        EXPECT_EQ(composition["chatId"], ids[1]);
        ASSERT_EQ(composition["revisions"].size(), 3u);
        // The head is given by id, so it is compared with the id of the second revision in the
        // list.
        EXPECT_EQ(composition["headRevisionId"], composition["revisions"][1]["id"]);
        EXPECT_EQ(composition["revision"], 2);
        EXPECT_EQ(composition["clips"][0]["assetId"], 2);
        EXPECT_EQ(composition["turnId"], "t1");
        EXPECT_EQ(composition["createdAt"], 100);
        EXPECT_EQ(composition["updatedAt"], 200);
        EXPECT_EQ(compositions[1]["videoSound"]["markerCount"], 2);
        EXPECT_EQ(compositions[1]["revision"], 1);
        // The second pass ends with a reopen as well, so the check after the loop reads the file
        // in its third opening.
        reopen();
    }
    // The chat seeded without a workflow reads as null; the restarts must not invent an
    // interrupted plan for it.
    EXPECT_EQ(get_ok("/chat/sessions/" + std::to_string(ids[0]) + "/messages")["workflow"],
              nullptr);
}

TEST_F(SidecarChat, RefusesUnknownAndMalformedChatIds) {
    // Whole numbers that match no chat, 0 and -4 included, are not found (404). Text that is not a
    // whole number fails validation (422), and the answer then names the path parameter at fault.
    const std::pair<std::string, http::status> cases[] = {
        {"/chat/sessions/999/messages", http::status::not_found},
        {"/chat/sessions/0/compositions", http::status::not_found},
        {"/chat/sessions/-4/messages", http::status::not_found},
        {"/chat/sessions/abc/messages", http::status::unprocessable_entity},
        {"/chat/sessions/1.5/compositions", http::status::unprocessable_entity},
    };
    for (const auto& [target, expected] : cases) {
        const auto [status, body] = call(http::verb::get, target);
        EXPECT_EQ(status, expected) << target;
        if (expected == http::status::not_found) {
            EXPECT_EQ(body["error"]["message"], "Chat not found.") << target;
        } else {
            EXPECT_EQ(body["detail"][0]["loc"], json::parse(R"(["path","chatId"])")) << target;
        }
    }
}

TEST_F(SidecarChat, ListsTheCatalogueAndAnswersVersionsByState) {
    const auto skills = get_ok("/chat/skills")["skills"];
    // Keyed by id so that the checks below do not depend on the order of the catalogue.
    std::map<std::string, json> by_id;
    for (const auto& skill : skills) {
        by_id[skill["id"]] = skill;
        // The list must not carry the ids of replaced versions; here they show only in the
        // conflict answer for version 1 further down.
        EXPECT_FALSE(skill.contains("replacedVersionIds"));
        EXPECT_TRUE(skill["interface"]["displayName"].contains("zh"));
    }
    ASSERT_TRUE(by_id.contains("sound_composition"));
    ASSERT_TRUE(by_id.contains("video_sound_design"));
    const auto unavailable = std::count_if(skills.begin(), skills.end(), [](const json& skill) {
        return skill["availability"]["status"] != "available";
    });
    // Exactly one skill of the catalogue is expected to be unavailable, so adding such a skill or
    // enabling this one means changing the number.
    EXPECT_EQ(unavailable, 1);

    // "@" travels encoded and is decoded before the lookup.
    const auto detail =
        get_ok("/chat/skills/sound_composition/versions/sound_composition%403")["skill"];
    EXPECT_EQ(detail["versionId"], "sound_composition@3");
    EXPECT_TRUE(detail["profileRevisionId"].is_null());
    // With no preset chosen the parameters in effect are the built-in ones, and the resolver
    // version is 0; a saved preset reports 1 instead.
    EXPECT_EQ(detail["defaultParameters"], detail["builtInDefaultParameters"]);
    EXPECT_EQ(detail["promptPresetResolverVersion"], 0);
    // An empty profileRevisionId counts as none given. Taken as an id it would be an unknown
    // revision and end in a conflict, like spr_missing below.
    EXPECT_EQ(
        get_ok("/chat/skills/sound_composition/versions/sound_composition%403?profileRevisionId=")
            ["skill"]["profileRevisionId"],
        nullptr);

    // A replaced version such as @1 is a conflict with its own code, so a client can tell it from
    // @9, which is simply not found. An unknown preset revision is also a conflict, because the
    // skill version it was asked for does exist.
    const std::tuple<std::string, http::status, std::string> cases[] = {
        {"/chat/skills/sound_composition/versions/sound_composition%401", http::status::conflict,
         "SKILL_VERSION_STALE"},
        {"/chat/skills/sound_composition/versions/sound_composition%409", http::status::not_found,
         "not_found"},
        {"/chat/skills/no_such_skill/versions/x", http::status::not_found, "not_found"},
        {"/chat/skills/no_such_skill/profile-revisions", http::status::not_found, "not_found"},
        {"/chat/skills/sound_composition/versions/"
         "sound_composition%403?profileRevisionId=spr_missing",
         http::status::conflict, "SKILL_PROFILE_UNAVAILABLE"},
    };
    for (const auto& [target, expected_status, expected_code] : cases) {
        const auto [status, body] = call(http::verb::get, target);
        EXPECT_EQ(status, expected_status) << target;
        EXPECT_EQ(body["error"]["code"], expected_code) << target;
    }
}

// Follows one preset through two saves and a refused third. A save without a presetId starts a new
// preset; one with presetId and expectedRevisionId adds a revision, but only while the expected
// revision is still the newest.
TEST_F(SidecarChat, SavesPresetRevisionsAndRefusesASaveOverAMovedRevision) {
    const auto [created_status, created] =
        save_preset("sound_composition", {{"baseVersionId", "sound_composition@3"},
                                          {"promptPreset", "Keep it dry."},
                                          {"presetName", "Dry"}});
    ASSERT_EQ(created_status, http::status::created) << created.dump();
    const auto first = created["revision"];
    EXPECT_EQ(first["skillId"], "sound_composition");
    EXPECT_EQ(first["resolverVersion"], 1);
    const std::string preset_id = first["presetId"];

    // Text and name both change while the presetId stays, so a preset is recognised by its id and
    // not by its name.
    const auto [second_status, second] =
        save_preset("sound_composition", {{"baseVersionId", "sound_composition@3"},
                                          {"promptPreset", "Keep it very dry."},
                                          {"presetName", "Drier"},
                                          {"presetId", preset_id},
                                          {"expectedRevisionId", first["id"]}});
    ASSERT_EQ(second_status, http::status::created) << second.dump();
    EXPECT_EQ(second["revision"]["presetId"], preset_id);

    // Sends the same expected revision as the save before, which has meanwhile moved the preset
    // on. The refusal gives the id of the current revision, so a client can load that one before
    // trying again.
    const auto [stale_status, stale] =
        save_preset("sound_composition", {{"baseVersionId", "sound_composition@3"},
                                          {"promptPreset", "Lost edit"},
                                          {"presetName", "Dry"},
                                          {"presetId", preset_id},
                                          {"expectedRevisionId", first["id"]}});
    EXPECT_EQ(stale_status, http::status::conflict);
    EXPECT_EQ(stale["error"]["detail"]["currentRevisionId"], second["revision"]["id"]);

    // The current version is 3, so a preset based on version 2 is refused even though it would be
    // a new one and overwrite nothing.
    const auto [old_version_status, old_version] = save_preset(
        "sound_composition",
        {{"baseVersionId", "sound_composition@2"}, {"promptPreset", ""}, {"presetName", "Old"}});
    EXPECT_EQ(old_version_status, http::status::conflict);
    EXPECT_EQ(old_version["error"]["code"], "SKILL_VERSION_STALE");

    // Gives the store a preset of another skill, which the listing for sound_composition below
    // must leave out.
    save_preset("video_sound_design", {{"baseVersionId", "video_sound_design@1"},
                                       {"promptPreset", "Other skill"},
                                       {"presetName", "Other"}});

    // From here on the presets are read back from disk.
    reopen();
    const auto listed = get_ok("/chat/skills/sound_composition/profile-revisions")["revisions"];
    ASSERT_EQ(listed.size(), 1u) << "one entry per preset, its newest revision";
    EXPECT_EQ(listed[0], second["revision"]);
    // No preset was saved on a base version called "other", so the filter gives an empty list and
    // no error.
    EXPECT_EQ(
        get_ok("/chat/skills/sound_composition/profile-revisions?baseVersionId=other")["revisions"],
        json::array());

    const std::string revision_id = second["revision"]["id"];
    const auto detail = get_ok("/chat/skills/sound_composition/versions/sound_composition%403"
                               "?profileRevisionId=" +
                               revision_id)["skill"];
    EXPECT_EQ(detail["profileRevisionId"], revision_id);
    EXPECT_EQ(detail["promptPreset"], "Keep it very dry.");
    EXPECT_EQ(detail["promptPresetName"], "Drier");
    EXPECT_EQ(detail["promptPresetId"], preset_id);
    EXPECT_EQ(detail["promptPresetResolverVersion"], 1);

    // A preset of one skill is not available to another.
    const auto [foreign_status, foreign] =
        call(http::verb::get,
             "/chat/skills/video_sound_design/versions/video_sound_design%401?profileRevisionId=" +
                 revision_id);
    // The revision exists but belongs to sound_composition; the answer is the same as for an id
    // that does not exist at all.
    EXPECT_EQ(foreign_status, http::status::conflict);
    EXPECT_EQ(foreign["error"]["code"], "SKILL_PROFILE_UNAVAILABLE");
}

TEST_F(SidecarChat, AnswersMalformedPresetBodiesWithTheValidationList) {
    // Each body has a single fault, paired with the last part of the location expected in the
    // first validation entry. Text that is not JSON and JSON that is not an object are both
    // reported against the body as a whole. An empty promptPreset is a valid value here, but 20001
    // characters are too many.
    const std::pair<std::string, std::string> cases[] = {
        {"not json", "body"},
        {"[]", "body"},
        {R"({"promptPreset": "", "presetName": "A"})", "baseVersionId"},
        {R"({"baseVersionId": "sound_composition@3", "promptPreset": "", "presetName": "  "})",
         "presetName"},
        {R"({"baseVersionId": "sound_composition@3", "promptPreset": 5, "presetName": "A"})",
         "promptPreset"},
        {R"({"baseVersionId": "sound_composition@3", "promptPreset": "", "presetName": "A", "presetId": 7})",
         "presetId"},
        {R"({"baseVersionId": "sound_composition@3", "promptPreset": "", "presetName": "A", "expectedRevisionId": ""})",
         "expectedRevisionId"},
        {R"({"baseVersionId": "sound_composition@3", "promptPreset": ")" + std::string(20001, 'x') +
             R"(", "presetName": "A"})",
         "promptPreset"},
    };
    for (const auto& [body, field] : cases) {
        const auto [status, answer] =
            call(http::verb::post, "/chat/skills/sound_composition/profile-revisions", body);
        // Cut to 80 characters in the message because one of the bodies is over 20000 long.
        EXPECT_EQ(status, http::status::unprocessable_entity) << body.substr(0, 80);
        ASSERT_TRUE(answer["detail"].is_array()) << answer.dump();
        EXPECT_EQ(answer["detail"][0]["loc"].back(), field) << body.substr(0, 80);
    }
    // None of the refused saves may have left a revision behind.
    EXPECT_EQ(get_ok("/chat/skills/sound_composition/profile-revisions")["revisions"],
              json::array());
}

// Checks only that the request is accepted (202); the answer says nothing about whether a model
// was loaded.
TEST_F(SidecarChat, AcceptsTheModelWarmUp) {
    const auto [status, body] = call(http::verb::post, "/chat/llm/tool-capability");
    EXPECT_EQ(status, http::status::accepted);
    EXPECT_EQ(body, json({{"accepted", true}}));
}

} // namespace
} // namespace quillarby::sidecar
