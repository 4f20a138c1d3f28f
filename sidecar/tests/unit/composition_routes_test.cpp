/*
 * Drives the composition endpoints through the dispatcher, then checks the JSON answers, the rows
 * in the store and the WAV files on disk. The fixture seeds one composition and registers the
 * routes, and its helpers send requests while keeping head_ equal to the server's head revision.
 * Edits carry that head as expectedHeadRevisionId, and an old one is answered with 409. Requests
 * sent straight through call() leave head_ alone, so a test that goes on editing must take the new
 * head from the answer. The bridge simulation is shared with the routes, so tests can set its
 * state.
 */
#include "chat/chat_store.h"
#include "compositions/composition_routes.h"
#include "dispatch_json.h"
#include "http/dispatcher.h"
#include "sound/sound_file.h"
#include "sound_library_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;
using testing::kLibraryToken;

/// The composition routes over the small sound library; a chat holds one composition of two
/// clips placed from the library, "near" at 0 s and "far" at 0.5 s.
class CompositionRoutes : public ::testing::Test {
protected:
    // The configuration is filled in before the routes are registered with it, and the asset ids
    // are looked up before the composition that refers to them is stored.
    CompositionRoutes() {
        config_.data_dir = data_.path();
        config_.sound_library_dirs = {library_.root()};
        bridge_ = std::make_shared<BridgeSimulation>();
        RouteContext context{library_.router(), streams_, library_.store(), config_};
        // The routes and the fixture hold the same bridge object, so a later set_state() in a test
        // changes what the send route meets.
        register_composition_routes(context, bridge_);
        slam_ = asset_id("Door Wood Slam.wav");
        drop_ = asset_id("Wooden Box Drop.wav");
        ChatStore chats(library_.store());
        const auto chat = chats.create_chat("Door");
        NewComposition composition;
        // A fixed id lets the tests write the request paths as plain text.
        composition.id = "cmp-1";
        composition.fields = {{"timelineVisualLeadMs", 2000}};
        // One clip list makes one revision, which is why the tests count two revisions after a
        // single edit.
        composition.revision_clips.push_back(json::array({
            {{"id", "near"},
             {"assetId", slam_},
             {"name", "Door Wood Slam"},
             {"role", "impact"},
             {"startMs", 0},
             {"sourceIn", 0.0},
             {"sourceOut", 0.5}},
            {{"id", "far"},
             {"assetId", drop_},
             {"name", "Wooden Box Drop"},
             {"role", "debris"},
             {"startMs", 500},
             {"sourceIn", 0.0},
             {"sourceOut", 0.5}},
        }));
        // The first edit of a test has to name this revision as its expected head.
        head_ = chats.add_composition(chat, composition)["headRevisionId"];
    }

    // Finds a library sound by its file name, whatever folder it lies in: the pattern "%/Door Wood
    // Slam.wav" matches the end of the stored path. An underscore or percent sign in a name would
    // act as a wildcard.
    std::int64_t asset_id(const std::string& file) {
        return library_.store().with([&](Database& db) {
            auto select = db.prepare("SELECT id FROM sound_assets WHERE path LIKE ?1");
            select.bind(1, "%/" + file);
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // cannot stand in a function that answers one.
            EXPECT_TRUE(select.step()) << file;
            return select.column_int64(0);
        });
    }

    // Sends one request with the library token. A null body goes out as no text at all, not as the
    // JSON word null, while an empty object is still sent as {}.
    std::pair<http::status, json> call(http::verb method, const std::string& target,
                                       const json& body = nullptr) {
        return testing::dispatch_json(dispatcher_, kLibraryToken, method, target,
                                      body.is_null() ? std::string() : body.dump());
    }

    /// A timing edit on the current head; answers the composition.
    json move(const std::string& clip, double start_ms, double in = 0.0, double out = 0.5) {
        // All three timing values are sent each time, so a call that leaves out in and out sets
        // the clip back to 0.0 and 0.5 s, even if an earlier edit had trimmed it.
        auto [status, body] =
            call(http::verb::patch, "/chat/compositions/cmp-1/clips/" + clip + "/timing",
                 {{"startMs", start_ms},
                  {"sourceIn", in},
                  {"sourceOut", out},
                  {"expectedHeadRevisionId", head_}});
        EXPECT_EQ(status, http::status::ok) << body.dump();
        // The edit made a new head. Without this line the next edit would name the old one and be
        // refused with 409.
        head_ = body["composition"]["headRevisionId"];
        return body["composition"];
    }

    // Moves the head with "undo" or "redo" and answers the whole body, so that a caller can read
    // the composition or, when it expects a refusal, the error. The request names no expected
    // head.
    json step(const std::string& direction, http::status expected = http::status::ok) {
        auto [status, body] =
            call(http::verb::post, "/chat/compositions/cmp-1/revision/" + direction);
        EXPECT_EQ(status, expected) << body.dump();
        // A refusal carries an error in place of a composition and leaves the head where it was,
        // so head_ is kept.
        if (status == http::status::ok) {
            head_ = body["composition"]["headRevisionId"];
        }
        return body;
    }

    // Renders the current head without the muted clips and answers the body, which holds the path
    // of the WAV file and its figures. A mix adds no revision, so head_ stays valid afterwards.
    json mix(const json& muted = json::array()) {
        auto [status, body] = call(http::verb::post, "/chat/compositions/cmp-1/preview-mix",
                                   {{"expectedHeadRevisionId", head_}, {"mutedClipIds", muted}});
        EXPECT_EQ(status, http::status::ok) << body.dump();
        return body;
    }

    // Members are built in this order and destroyed in reverse: library_ must come before
    // dispatcher_, which takes its router. The routes are added later, in the constructor body,
    // and the dispatcher still finds them.
    testing::SoundLibraryFixture library_;
    testing::TempDir data_;
    SidecarConfig config_;
    WsRegistry streams_;
    std::shared_ptr<BridgeSimulation> bridge_;
    Dispatcher dispatcher_{kLibraryToken, library_.router()};
    std::int64_t slam_ = 0;
    std::int64_t drop_ = 0;
    std::string head_;
};

/// The peak of a WAV file in dBFS, and its length in seconds.
std::pair<double, double> measure(const std::string& path) {
    // Reads the whole file into memory, which suits the short mixes made here. If the file did not
    // open, std::get throws and the test fails at this point.
    auto opened = SoundFile::open(path);
    const auto& file = std::get<SoundFile>(opened);
    // libsndfile counts frames here but writes one value per channel for each, so a stereo file
    // needs twice as many floats as frames.
    std::vector<float> samples(static_cast<std::size_t>(file.info().frames * file.info().channels));
    sf_readf_float(file.handle(), samples.data(), file.info().frames);
    float peak = 0;
    for (const float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    // Full scale is 1.0, so a peak of 0.75 gives about -2.5 dBFS and 0.5 about -6.02; pure silence
    // gives minus infinity. The cast keeps the length from being an integer division, which would
    // turn half a second into 0.
    return {20.0 * std::log10(peak),
            static_cast<double>(file.info().frames) / file.info().samplerate};
}

// Makes two edits and takes back the second. The rebase has to be stored as part of its revision,
// or undo would bring back the starts without the lead that belongs to them.
TEST_F(CompositionRoutes, ATimingEditAddsARevisionAndANegativeStartRebasesWithoutAJump) {
    const auto moved = move("far", 750, 0.1, 0.4);
    EXPECT_EQ(moved["revisions"].size(), 2u);
    EXPECT_EQ(moved["revision"], 2);
    EXPECT_EQ(moved["clips"][1]["startMs"], 750);
    EXPECT_DOUBLE_EQ(moved["clips"][1]["sourceIn"].get<double>(), 0.1);

    // 300 ms into the lead: every clip moves right by 300 ms and the lead drops by as much, so
    // each clip's place on screen (start + lead) is what it was.
    const auto rebased = move("near", -300);
    // The answer holds the rebased start, not the -300 that was sent: -300 + 300 = 0 for "near"
    // and 750 + 300 = 1050 for "far".
    EXPECT_EQ(rebased["clips"][0]["startMs"], 0);
    EXPECT_EQ(rebased["clips"][1]["startMs"], 1050);
    EXPECT_DOUBLE_EQ(rebased["timelineVisualLeadMs"].get<double>(), 1700.0);
    EXPECT_EQ(rebased["clips"][1]["startMs"].get<double>() + 1700.0, 750.0 + 2000.0);

    // Undo brings back the starts with their lead.
    const auto undone = step("undo")["composition"];
    EXPECT_EQ(undone["clips"][1]["startMs"], 750);
    EXPECT_DOUBLE_EQ(undone["timelineVisualLeadMs"].get<double>(), 2000.0);
}

// "far" starts at 500 ms, then goes to 600 and 700, giving three revisions. Two undos lead back to
// 500, the third has nowhere to go, and one redo returns to 600, with 700 still ahead as the redo
// branch.
TEST_F(CompositionRoutes, UndoAndRedoMoveTheHeadAndANewEditDropsTheRedoBranch) {
    move("far", 600);
    move("far", 700);
    EXPECT_EQ(step("undo")["composition"]["clips"][1]["startMs"], 600);
    EXPECT_EQ(step("undo")["composition"]["clips"][1]["startMs"], 500);
    const auto first = step("undo", http::status::conflict);
    EXPECT_EQ(first["error"]["code"], "nothing_to_undo");
    EXPECT_EQ(step("redo")["composition"]["clips"][1]["startMs"], 600);

    // Edited from the revision at 600 ms, so the list becomes 500, 600, 900: still three entries,
    // with the new one last and as head.
    const auto edited = move("far", 900);
    EXPECT_EQ(edited["revisions"].size(), 3u) << "the revision at 700 ms is gone";
    EXPECT_EQ(edited["headRevisionId"], edited["revisions"][2]["id"]);
    EXPECT_EQ(step("redo", http::status::conflict)["error"]["code"], "nothing_to_redo");

    // An unknown direction is answered with 422 rather than 404, so it counts as bad input and not
    // as an unknown path.
    auto [status, body] = call(http::verb::post, "/chat/compositions/cmp-1/revision/sideways");
    EXPECT_EQ(status, http::status::unprocessable_entity) << body.dump();
}

// Sends five kinds of write with a head that is one edit old. The bridge has not been made ready
// here, yet the send is answered with 409 and not 503, so the head is checked before the bridge.
TEST_F(CompositionRoutes, EveryWriteOnAMovedHeadIsRefusedWithTheCurrentHead) {
    // Copied before the edit, since move() overwrites head_.
    const std::string stale = head_;
    move("far", 600);
    const json clips = json::array({{{"id", "near"}, {"assetId", slam_}}});
    // The bodies leave out the expected head; the loop adds the stale one to all of them.
    const std::vector<std::pair<http::verb, std::pair<std::string, json>>> writes = {
        {http::verb::put,
         {"/chat/compositions/cmp-1",
          {{"clips", clips}, {"operation", {{"type", "replace_clip"}}}}}},
        {http::verb::patch,
         {"/chat/compositions/cmp-1/clips/far/timing",
          {{"startMs", 1}, {"sourceIn", 0}, {"sourceOut", 0.2}}}},
        {http::verb::post,
         {"/chat/compositions/cmp-1/refine", {{"clipId", "near"}, {"prompt", "metal"}}}},
        {http::verb::post,
         {"/chat/compositions/cmp-1/preview-mix", {{"mutedClipIds", json::array()}}}},
        {http::verb::post, {"/chat/compositions/cmp-1/send-reaper", json::object()}},
    };
    // Taken by copy, because the table is const and the body is changed below.
    for (auto [method, write] : writes) {
        SCOPED_TRACE(write.first);
        write.second["expectedHeadRevisionId"] = stale;
        auto [status, body] = call(method, write.first, write.second);
        EXPECT_EQ(status, http::status::conflict) << body.dump();
        EXPECT_EQ(body["error"]["code"], "composition_head_moved");
        // The refusal names the current head, so a client can tell which revision to load before
        // it tries again.
        EXPECT_EQ(body["error"]["detail"]["headRevisionId"], head_);
    }
    // Counts the rows of the whole table, which works because the store holds a single
    // composition: the seeded revision plus the one from move() make 2.
    EXPECT_EQ(library_.store().with([](Database& db) {
        auto count = db.prepare("SELECT count(*) FROM chat_composition_revisions");
        count.step();
        return count.column_int64(0);
    }),
              2)
        << "no refused write added a revision";
}

// Asks for a composition "nope" or a clip "gone" through the different routes. The other fields
// are filled in, so that the unknown id is what decides the answer.
TEST_F(CompositionRoutes, UnknownCompositionsAndClipsAreNotFound) {
    const json timing = {{"startMs", 1}, {"sourceIn", 0}, {"sourceOut", 0.2}};
    const std::vector<std::tuple<http::verb, std::string, json>> cases = {
        {http::verb::put,
         "/chat/compositions/nope",
         {{"clips", json::array()}, {"operation", {{"type", "x"}}}}},
        {http::verb::patch, "/chat/compositions/nope/clips/far/timing", timing},
        {http::verb::patch, "/chat/compositions/cmp-1/clips/gone/timing", timing},
        {http::verb::post, "/chat/compositions/nope/revision/undo", nullptr},
        {http::verb::post,
         "/chat/compositions/cmp-1/refine",
         {{"clipId", "gone"}, {"prompt", "metal"}}},
        {http::verb::post, "/chat/compositions/nope/preview-mix", json::object()},
        {http::verb::post,
         "/chat/compositions/cmp-1/preference-event",
         {{"clipId", "gone"}, {"assetId", 3}, {"action", "preview"}, {"origin", "candidate_list"}}},
    };
    for (auto [method, target, body] : cases) {
        SCOPED_TRACE(target + " " + body.dump());
        // The undo case has a null body, and assigning a key to it would turn it into an object,
        // so it is left alone. The event route is sent without a head.
        if (body.is_object() && !target.ends_with("preference-event")) {
            // The current head is given, so that a clip missing from "cmp-1" is answered with 404
            // and not with a 409 for a moved head.
            body["expectedHeadRevisionId"] = head_;
        }
        auto [status, answer] = call(method, target, body);
        EXPECT_EQ(status, http::status::not_found) << answer.dump();
        EXPECT_EQ(answer["error"]["code"], "not_found");
    }
}

// Sends one wrong value at a time and checks that the answer points to it.
TEST_F(CompositionRoutes, BadClipListsAndTimingsAreRefusedWithTheirPlaces) {
    // Builds a valid entry for "near" and lays the given fields over it, so a case spells out just
    // what is wrong with it. An empty object leaves the entry valid.
    const auto clip = [&](json extra) {
        json entry = {{"id", "near"}, {"assetId", slam_}, {"sourceIn", 0.0}, {"sourceOut", 0.5}};
        entry.update(extra);
        return entry;
    };
    struct Case {
        std::string name;
        http::verb method;
        std::string target;
        json body;
        // The path to the bad value, with list positions counted from 0: body, clips, 1, id is the
        // id of the second clip. When the list as a whole is at fault, as with both clips muted,
        // the path ends at the list and has no position.
        json loc;
    };
    const std::vector<Case> cases = {
        {"foreign clip",
         http::verb::put,
         "/chat/compositions/cmp-1",
         {{"clips", {clip(json::object()), clip({{"id", "stranger"}})}}},
         {"body", "clips", 1, "id"}},
        {"repeated clip",
         http::verb::put,
         "/chat/compositions/cmp-1",
         {{"clips", {clip(json::object()), clip(json::object())}}},
         {"body", "clips", 1, "id"}},
        {"out not above in",
         http::verb::put,
         "/chat/compositions/cmp-1",
         {{"clips", {clip({{"sourceIn", 0.4}, {"sourceOut", 0.4}})}}},
         {"body", "clips", 0, "sourceOut"}},
        {"a number as text",
         http::verb::put,
         "/chat/compositions/cmp-1",
         {{"clips", {clip({{"gainDb", "NaN"}})}}},
         {"body", "clips", 0, "gainDb"}},
        {"no asset",
         http::verb::put,
         "/chat/compositions/cmp-1",
         {{"clips", {clip({{"assetId", 0}})}}},
         {"body", "clips", 0, "assetId"}},
        {"timing out below in",
         http::verb::patch,
         "/chat/compositions/cmp-1/clips/far/timing",
         {{"startMs", 0}, {"sourceIn", 0.3}, {"sourceOut", 0.2}},
         {"body", "sourceOut"}},
        {"timing start as text",
         http::verb::patch,
         "/chat/compositions/cmp-1/clips/far/timing",
         {{"startMs", "Infinity"}, {"sourceIn", 0}, {"sourceOut", 0.2}},
         {"body", "startMs"}},
        {"timing without out",
         http::verb::patch,
         "/chat/compositions/cmp-1/clips/far/timing",
         {{"startMs", 0}, {"sourceIn", 0}},
         {"body", "sourceOut"}},
        {"blank prompt",
         http::verb::post,
         "/chat/compositions/cmp-1/refine",
         {{"clipId", "near"}, {"prompt", "  "}},
         {"body", "prompt"}},
        {"foreign muted clip",
         http::verb::post,
         "/chat/compositions/cmp-1/preview-mix",
         {{"mutedClipIds", {"stranger"}}},
         {"body", "mutedClipIds", 0}},
        {"every clip muted",
         http::verb::post,
         "/chat/compositions/cmp-1/preview-mix",
         {{"mutedClipIds", {"near", "far"}}},
         {"body", "mutedClipIds"}},
    };
    for (auto entry : cases) {
        SCOPED_TRACE(entry.name);
        // With the right head and, for a PUT, an operation, the planted error is the one thing
        // left to refuse.
        entry.body["expectedHeadRevisionId"] = head_;
        if (entry.method == http::verb::put) {
            entry.body["operation"] = {{"type", "replace_clip"}};
        }
        auto [status, body] = call(entry.method, entry.target, entry.body);
        // Fatal, because the checks below index into a detail list that other answers need not
        // have.
        ASSERT_EQ(status, http::status::unprocessable_entity) << body.dump();
        ASSERT_FALSE(body["detail"].empty());
        EXPECT_EQ(body["detail"][0]["loc"], entry.loc) << body.dump();
    }
    // head_ has not been touched since the constructor, so equality with the stored head shows
    // that no refused request moved it.
    EXPECT_EQ(head_, library_.store().with([](Database& db) {
        auto select = db.prepare("SELECT head_revision_id FROM chat_compositions");
        select.step();
        return select.column_text(0);
    }));
}

// Sends the clips in the opposite order to the stored one and gives "far" the slam in place of the
// drop. The answer must follow the order of the request, so "far" comes first.
TEST_F(CompositionRoutes, APutKeepsTheListsClipsAndReplacesOne) {
    auto [status, body] =
        call(http::verb::put, "/chat/compositions/cmp-1",
             {{"clips",
               {{{"id", "far"},
                 {"assetId", slam_},
                 {"name", "Door Wood Slam"},
                 {"startMs", 500},
                 {"sourceIn", 0.0},
                 {"sourceOut", 1.0}},
                {{"id", "near"},
                 {"assetId", slam_},
                 {"startMs", 0},
                 {"sourceIn", 0.0},
                 {"sourceOut", 0.5}}}},
              {"operation", {{"type", "replace_clip"}, {"clipId", "far"}, {"assetId", slam_}}},
              {"expectedHeadRevisionId", head_}});
    ASSERT_EQ(status, http::status::ok) << body.dump();
    const auto& composition = body["composition"];
    EXPECT_EQ(composition["clips"][0]["id"], "far");
    EXPECT_EQ(composition["clips"][0]["assetId"], slam_);
    EXPECT_EQ(composition["revisions"].size(), 2u);
}

TEST_F(CompositionRoutes, ThePreviewMixIsARealWavHeldAtMinusOneDbfs) {
    // Both clips play at 0.5 s: the slam (level 0.5) alone first, then the drop (0.75) alone.
    const auto both = mix();
    // The answer gives a path on the local disk, so the file is opened directly and the reported
    // figures are checked against its samples.
    const auto [peak, length] = measure(both["path"]);
    EXPECT_NEAR(length, 1.0, 0.001);
    EXPECT_DOUBLE_EQ(both["durationSeconds"].get<double>(), length);
    EXPECT_NEAR(peak, 20 * std::log10(0.75), 0.01) << "quiet enough: left as it is";
    EXPECT_NEAR(both["peakDbfs"].get<double>(), peak, 0.01);
    EXPECT_EQ(both["headRevisionId"], head_);
    // The field belongs to solo mixes and is left out when both clips are heard.
    EXPECT_FALSE(both.contains("soloStartSeconds"));

    // Overlapped, the clips add up past full scale: the mix is lowered to the limit.
    move("far", 0);
    // 0.5 + 0.75 = 1.25 is about +1.94 dBFS, so the mix must come down by nearly 3 dB. The two
    // bounds below allow a peak just under -1 dBFS but none above it.
    const auto loud = mix();
    const auto [loud_peak, loud_length] = measure(loud["path"]);
    EXPECT_LE(loud_peak, -1.0);
    EXPECT_GT(loud_peak, -1.01);
    EXPECT_LE(loud["peakDbfs"].get<double>(), -1.0);
    // Both clips now cover 0 to 0.5 s, so the mix is half as long as the first one.
    EXPECT_NEAR(loud_length, 0.5, 0.001);

    // A solo mix: the other clip muted, its start reported.
    move("far", 250);
    // With "near" muted, "far" is heard alone from 250 ms. The silence before it stays in the
    // file, which is why the first audible moment is also at 0.25 s.
    const auto solo = mix({"near"});
    EXPECT_DOUBLE_EQ(solo["soloStartSeconds"].get<double>(), 0.25);
    EXPECT_NEAR(solo["firstAudibleSeconds"].get<double>(), 0.25, 0.001);
    EXPECT_NEAR(measure(solo["path"]).first, 20 * std::log10(0.75), 0.01);
}

// The list names "near" alone, so the PUT also removes "far". A gain of -6.0206 dB halves the
// level: 0.5 becomes 0.25, about -12.04 dBFS. The fade ends at 0.5 s, halfway through the 1 s
// clip, so the full level is still reached.
TEST_F(CompositionRoutes, GainAndFadesShapeTheMix) {
    auto [status, body] = call(http::verb::put, "/chat/compositions/cmp-1",
                               {{"clips",
                                 {{{"id", "near"},
                                   {"assetId", slam_},
                                   {"startMs", 0},
                                   {"sourceIn", 0.0},
                                   {"sourceOut", 1.0},
                                   {"gainDb", -6.0206},
                                   {"fadeInMs", 500}}}},
                                {"operation", {{"type", "remove_clip"}}},
                                {"expectedHeadRevisionId", head_}});
    ASSERT_EQ(status, http::status::ok) << body.dump();
    // call() does not follow the head, and mix() would otherwise send the old one.
    head_ = body["composition"]["headRevisionId"];
    const auto faded = mix();
    EXPECT_NEAR(measure(faded["path"]).first, 20 * std::log10(0.25), 0.01) << "0.5 at -6 dB";
    EXPECT_GT(faded["firstAudibleSeconds"].get<double>(), 0.0) << "the fade starts from silence";
    EXPECT_LT(faded["firstAudibleSeconds"].get<double>(), 0.01);
}

TEST_F(CompositionRoutes, RefineFindsAnotherLibrarySoundForThePromptInTheClipsRole) {
    auto [status, body] =
        call(http::verb::post, "/chat/compositions/cmp-1/refine",
             {{"clipId", "near"}, {"prompt", "metal door"}, {"expectedHeadRevisionId", head_}});
    ASSERT_EQ(status, http::status::ok) << body.dump();
    const auto& clip = body["composition"]["clips"][0];
    // The new sound is taken at its full length of 2 s; the old trim of 0 to 0.5 s is not carried
    // over. The chosen sound is also the last of the clip's candidates.
    EXPECT_EQ(clip["assetId"], asset_id("Door Metal Creak.wav"));
    EXPECT_EQ(clip["sourceIn"], 0.0);
    EXPECT_NEAR(clip["sourceOut"].get<double>(), 2.0, 0.001);
    EXPECT_EQ(clip["candidates"].back()["assetId"], clip["assetId"]);
    EXPECT_EQ(body["composition"]["revisions"].size(), 2u);

    // The first refine moved the head, so the second takes it from that answer. With the old head_
    // this would end in 409 before the prompt mattered; here no sound fits, which gives 404.
    auto [missing, answer] =
        call(http::verb::post, "/chat/compositions/cmp-1/refine",
             {{"clipId", "near"},
              {"prompt", "xylophone"},
              {"expectedHeadRevisionId", body["composition"]["headRevisionId"]}});
    EXPECT_EQ(missing, http::status::not_found) << answer.dump();
}

// Sends the same request twice, first to a bridge that is not running and then to a ready one. The
// refusal changes nothing, so the expected head is still right the second time.
TEST_F(CompositionRoutes, SendingFollowsTheBridgeAndReportsTheSafetyReduction) {
    // Puts both clips at 0 s so that they add up past the limit and a reduction has to be
    // reported.
    move("far", 0);
    const json request = {{"expectedHeadRevisionId", head_}};
    auto [refused, refusal] =
        call(http::verb::post, "/chat/compositions/cmp-1/send-reaper", request);
    EXPECT_EQ(refused, http::status::service_unavailable);
    EXPECT_EQ(refusal["error"]["message"], *BridgeSimulation::refusal("not-running"));
    EXPECT_TRUE(bridge_->placed().empty());

    bridge_->set_state("ready");
    auto [status, body] = call(http::verb::post, "/chat/compositions/cmp-1/send-reaper", request);
    ASSERT_EQ(status, http::status::ok) << body.dump();
    // 0.5 + 0.75 = 1.25 lowered to -1 dBFS: by 20·log10(1.25 / 0.891) ≈ 2.94 dB.
    EXPECT_NEAR(body["safetyReductionDb"].get<double>(), 2.94, 0.011);
    // Sending lowers the level of the rendered file, not of the clips, so no revision is added.
    EXPECT_EQ(body["composition"]["headRevisionId"], head_);
    ASSERT_EQ(bridge_->placed().size(), 1u);
    EXPECT_LE(measure(bridge_->placed()[0]).first, -1.0);
}

// Records that the drop was shown as a candidate for "near", although the clip itself plays the
// slam. The event names no expected head, as it does not edit the composition.
TEST_F(CompositionRoutes, CandidateEventsAreRecorded) {
    auto [status, body] = call(http::verb::post, "/chat/compositions/cmp-1/preference-event",
                               {{"clipId", "near"},
                                {"assetId", drop_},
                                {"action", "exposure"},
                                {"origin", "candidate_list"}});
    ASSERT_EQ(status, http::status::ok) << body.dump();
    auto [bad, refusal] =
        call(http::verb::post, "/chat/compositions/cmp-1/preference-event",
             {{"clipId", "near"}, {"assetId", -2}, {"action", "exposure"}, {"origin", "x"}});
    EXPECT_EQ(bad, http::status::unprocessable_entity) << refusal.dump();
    // Reads the action of all stored events: a single "exposure" shows that the first was kept and
    // the refused one left no row.
    EXPECT_EQ(library_.store().with([](Database& db) {
        auto select = db.prepare("SELECT action FROM composition_candidate_events");
        std::vector<std::string> actions;
        while (select.step()) {
            actions.push_back(select.column_text(0));
        }
        return actions;
    }),
              std::vector<std::string>{"exposure"});
}

} // namespace
} // namespace quillarby::sidecar
