/*
 * Sends requests to the plug-in library's HTTP routes in-process and checks statuses, JSON bodies
 * and what stays stored. A fixture joins a temporary database, a service on a hand-moved clock, a
 * router and a dispatcher; a request enters the dispatcher and reaches the service through the
 * registered routes. Capture jobs move on when a test advances the clock and asks again, so
 * nothing sleeps. Requests to /test/plugins set how imports end and whether the bridge is ready,
 * and must precede the request they are meant to affect. A second service over the same store
 * plays a restart.
 */
#include "dispatch_json.h"
#include "http/dispatcher.h"
#include "plugins/picture_bytes.h"
#include "plugins/plugin_library_service.h"
#include "plugins/plugins_schema.h"
#include "routes/plugins.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kPluginsRoutesToken = "plugins-token";
/// The signature and header of a 300 × 150 PNG picture.
const std::string kPng("\x89PNG\r\n\x1a\n\x00\x00\x00\x0DIHDR\x00\x00\x01\x2C\x00\x00\x00\x96"
                       "\x08\x02\x00\x00\x00",
                       29);

// GoogleTest builds a new fixture for each test, so uploads and jobs don't leak between tests.
// Within one test the requests share a service, and their order matters.
class SidecarPluginsRoutes : public ::testing::Test {
protected:
    // The members exist before this body runs, so the dispatcher is given its router while that is
    // still empty and must see routes added later.
    SidecarPluginsRoutes() {
        std::vector<std::string> notices;
        auto catalogue = read_plugin_catalogue(QUILLARBY_PLUGIN_CATALOG_DIR, notices);
        EXPECT_TRUE(notices.empty());
        // The clock callback reads now_ at each call, so moving now_ moves the service's time. One
        // capture takes 100 ms on that clock.
        service_ = std::make_shared<PluginLibraryService>(
            store_, std::move(catalogue), [this] { return now_; }, 100ms);
        register_plugins_routes(router_, service_, true);
    }

    std::pair<http::status, json> call(http::verb method, const std::string& target,
                                       const std::string& body = {}) {
        return testing::dispatch_json(dispatcher_, kPluginsRoutesToken, method, target, body);
    }

    // Searches a newly fetched library, hidden builds included. An unknown id gives JSON null, and
    // indexing that temporary gives null again, so a mistyped id shows up as a failed comparison,
    // or as a thrown type error where a string is read.
    json plugin(const std::string& id) {
        const auto library = call(http::verb::get, "/plugins?includeHidden=true").second;
        for (const auto& each : library["plugins"]) {
            if (each["id"] == id) {
                return each;
            }
        }
        return nullptr;
    }

    // The track is fixed, so two calls differ just in request id and plug-ins, as the tests on
    // repeated ids need. The status is returned as a plain number, such as 409.
    json import(const std::string& request_id, const json& ids) {
        const json body = {
            {"requestId", request_id},
            {"target", {{"kind", "track"}, {"trackGuid", "{G}"}, {"trackName", "Lead"}}},
            {"pluginIds", ids}};
        const auto [status, answer] = call(http::verb::post, "/plugins/import", body.dump());
        return {{"status", static_cast<int>(status)}, {"body", answer}};
    }

    // Declaration order matters: the store opens a file inside this directory, and since members
    // are destroyed in reverse, the store goes before its directory. now_ likewise precedes the
    // service whose callback reads it.
    testing::TempDir dir_;
    Store store_{dir_.path() / "db.sqlite3", plugins_migrations()};
    std::chrono::steady_clock::time_point now_{};
    std::shared_ptr<PluginLibraryService> service_;
    Router router_;
    Dispatcher dispatcher_{kPluginsRoutesToken, router_};
};

// Two reply shapes are covered: an envelope with a code, and a validation reply whose first detail
// ends at the offending field. Each row expects a refusal; a row that succeeded could change what
// the later rows meet.
TEST_F(SidecarPluginsRoutes, AnswersBadInputWithAStatusAndCode) {
    const struct {
        http::verb method;
        std::string target;
        std::string body;
        http::status status;
        std::string code; // the envelope's code, or the last place of a validation error
    } cases[] = {
        {http::verb::patch, "/plugins/nobody", R"({"favorite":true})", http::status::not_found,
         "plugin_not_found"},
        {http::verb::patch, "/plugins/js%3Aspectrum", R"({"favorite":"yes"})",
         http::status::unprocessable_entity, "favorite"},
        {http::verb::post, "/plugins/categories",
         R"({"pluginIds":["js:spectrum"],"categories":["Loud"]})",
         http::status::unprocessable_entity, "unknown_category"},
        {http::verb::post, "/plugins/categories",
         R"({"pluginIds":["js:spectrum"],"categories":[]})", http::status::unprocessable_entity,
         "no_category"},
        {http::verb::post, "/plugins/descriptions",
         json({{"pluginIds", {"js:spectrum"}}, {"description", std::string(2001, 'a')}}).dump(),
         http::status::unprocessable_entity, "description_too_long"},
        {http::verb::post, "/plugins/descriptions", R"({"pluginIds":[1],"description":""})",
         http::status::unprocessable_entity, "0"},
        {http::verb::put, "/plugins/js%3Aspectrum/image", "GIF89a",
         http::status::unsupported_media_type, "unsupported_media_type"},
        {http::verb::get, "/plugins/target?pluginId=nobody", "", http::status::not_found,
         "plugin_not_found"},
        {http::verb::post, "/plugins/import",
         R"({"target":{"trackGuid":"g"},"pluginIds":["js:spectrum"]})",
         http::status::unprocessable_entity, "requestId"},
        {http::verb::post, "/plugins/import",
         R"({"requestId":"r","target":{},"pluginIds":["js:spectrum"]})",
         http::status::unprocessable_entity, "trackGuid"},
        {http::verb::post, "/plugins/import",
         R"({"requestId":"r","target":{"trackGuid":"g"},"pluginIds":[]})",
         http::status::unprocessable_entity, "pluginIds"},
        {http::verb::get, "/plugins/captures/capture-9", "", http::status::not_found,
         "capture_job_not_found"},
        {http::verb::post, "/plugins/captures", R"({"pluginIds":[]})",
         http::status::unprocessable_entity, "no_plugins"},
        {http::verb::post, "/plugins/captures", R"({"pluginIds":["js:spectrum"],"force":"yes"})",
         http::status::unprocessable_entity, "force"},
        {http::verb::post, "/plugins/js%3Aspectrum/description-suggestion", R"({"language":"fr"})",
         http::status::unprocessable_entity, "language"},
        {http::verb::post, "/plugins/js%3Aspectrum/description-suggestion", R"({"language":"en"})",
         http::status::bad_request, "ai_not_configured"},
        {http::verb::post, "/plugins/drag-import", R"({"pluginId":"js:spectrum"})",
         http::status::unprocessable_entity, "requestId"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " " + c.body.substr(0, 80));
        const auto [status, body] = call(c.method, c.target, c.body);
        EXPECT_EQ(status, c.status);
        if (body.contains("error")) {
            EXPECT_EQ(body["error"]["code"], c.code);
        } else {
            // The last place is a field name or an array index. For pluginIds [1] it is the number
            // 0, which dump() turns into the text 0. Dumping a name would add quotes and miss the
            // expected text, so names are read with get.
            const auto place = body["detail"][0]["loc"].back();
            EXPECT_EQ(place.is_string() ? place.get<std::string>() : place.dump(), c.code);
        }
    }
}

// The id vst3:plate/reverb?1 holds characters with a meaning in URLs: sent raw, the slash would
// split the path and the question mark would begin the query. The route must decode them without
// splitting on them, and must encode them again in the image address.
TEST_F(SidecarPluginsRoutes, EncodedIdsReachTheirPluginAndPictureUrlsAreEncoded) {
    const auto [status, record] =
        call(http::verb::patch, "/plugins/vst3%3Aplate%2Freverb%3F1", R"({"favorite":true})");
    ASSERT_EQ(status, http::status::ok);
    EXPECT_EQ(record["id"], "vst3:plate/reverb?1");
    EXPECT_EQ(record["favorite"], true);
    EXPECT_EQ(record["image"]["url"], "/plugins/vst3%3Aplate%2Freverb%3F1/image?v=0");

    // Using the returned address unchanged proves the round trip. The reply is a picture, not
    // JSON, so the request skips call() and sets its own Bearer header; 11 is Beast's number for
    // HTTP/1.1.
    HttpRequest request{http::verb::get, record["image"]["url"].get<std::string>(), 11};
    request.set(http::field::authorization, std::string("Bearer ") + kPluginsRoutesToken);
    const auto picture = dispatcher_.handle(request);
    EXPECT_EQ(picture.result(), http::status::ok);
    EXPECT_EQ(picture[http::field::content_type], "image/png");
    EXPECT_TRUE(picture.body().starts_with("\x89PNG"));
}

// The client sends back the tag of the picture it holds. A matching tag gives 304, no body and the
// same tag; a foreign or outdated one gives 200.
TEST_F(SidecarPluginsRoutes, PicturesCarryATagAndAnUnchangedPictureAnswers304WithoutBytes) {
    const auto get = [this](const std::string& target, const std::string& if_none_match) {
        HttpRequest request{http::verb::get, target, 11};
        request.set(http::field::authorization, std::string("Bearer ") + kPluginsRoutesToken);
        if (!if_none_match.empty()) {
            request.set(http::field::if_none_match, if_none_match);
        }
        return dispatcher_.handle(request);
    };
    ASSERT_EQ(call(http::verb::put, "/plugins/js%3Aspectrum/image", kPng).first, http::status::ok);
    const auto url = plugin("js:spectrum")["image"]["url"].get<std::string>();
    const auto first = get(url, "");
    ASSERT_EQ(first.result(), http::status::ok);
    const std::string etag(first[http::field::etag]);
    EXPECT_EQ(etag, picture_etag(kPng));

    const auto again = get(url, etag);
    EXPECT_EQ(again.result(), http::status::not_modified);
    EXPECT_TRUE(again.body().empty());
    EXPECT_EQ(again[http::field::etag], etag);
    EXPECT_EQ(get(url, "\"other\"").result(), http::status::ok);

    // Byte 20 is the first of four height bytes, most significant first, so the height goes from
    // 0x00000096 (150) to 0x02000096 (33554582). The signature stays intact, so the upload still
    // counts as a PNG while its tag changes.
    auto changed = kPng;
    changed[20] = '\x02';
    ASSERT_EQ(call(http::verb::put, "/plugins/js%3Aspectrum/image", changed).first,
              http::status::ok);
    const auto replaced = get(plugin("js:spectrum")["image"]["url"].get<std::string>(), etag);
    EXPECT_EQ(replaced.result(), http::status::ok) << "a replaced picture is sent again";
    EXPECT_NE(std::string(replaced[http::field::etag]), etag);
}

// Bytes of no known picture kind give 415, and one byte over the limit gives 413. The whole image
// record is compared afterwards, so a refused upload may not alter source, size or address.
TEST_F(SidecarPluginsRoutes, AnUploadThatIsNoPictureOrTooLargeKeepsTheOldOne) {
    ASSERT_EQ(call(http::verb::put, "/plugins/js%3Aspectrum/image", kPng).first, http::status::ok);
    const auto uploaded = plugin("js:spectrum")["image"];
    EXPECT_EQ(uploaded["source"], "manual");
    EXPECT_EQ(uploaded["width"], 300);
    EXPECT_EQ(uploaded["height"], 150);

    EXPECT_EQ(call(http::verb::put, "/plugins/js%3Aspectrum/image", "not a picture").first,
              http::status::unsupported_media_type);
    // Starts with valid PNG bytes, so it is refused for its length and not for its kind.
    std::string huge = kPng;
    huge.resize(PluginLibraryService::kMaxPictureBytes + 1, '\0');
    EXPECT_EQ(call(http::verb::put, "/plugins/js%3Aspectrum/image", huge).first,
              http::status::payload_too_large);
    EXPECT_EQ(plugin("js:spectrum")["image"], uploaded);
}

// After an unknown outcome, a repeat with the same id may still end as completed. A third send
// answers completed without inserting again, so the count stays at 2, one per plug-in. The same id
// with another plug-in list is a conflict and inserts nothing.
TEST_F(SidecarPluginsRoutes, AResentImportRequestIdIsTheSameRequest) {
    const json ids = {"js:spectrum", "vst:bus-comp"};
    call(http::verb::post, "/test/plugins", R"({"importOutcome":"unknown"})");
    const auto first = import("req-1", ids);
    EXPECT_EQ(first["status"], 200);
    EXPECT_EQ(first["body"]["status"], "unknown");

    call(http::verb::post, "/test/plugins", R"({"importOutcome":"completed"})");
    const auto again = import("req-1", ids);
    EXPECT_EQ(again["body"]["status"], "completed");
    EXPECT_EQ(again["body"]["items"][1]["status"], "inserted");
    EXPECT_EQ(import("req-1", ids)["body"]["status"], "completed");
    EXPECT_EQ(call(http::verb::get, "/test/plugins/insertions").second.size(), 2u);

    const auto other = import("req-1", json{"js:spectrum"});
    EXPECT_EQ(other["status"], 409);
    EXPECT_EQ(other["body"]["error"]["code"], "plugin_import_request_conflict");
    EXPECT_EQ(call(http::verb::get, "/test/plugins/insertions").second.size(), 2u);
}

// Each import has its own request id, so none counts as a repeat. Insertions add up over the test:
// the partial import adds 1 for its first item, and the refused one leaves the count at 1.
TEST_F(SidecarPluginsRoutes, ImportOutcomesAsTheTestSetsThem) {
    const json ids = {"js:spectrum", "vst:bus-comp"};
    call(http::verb::post, "/test/plugins", R"({"importOutcome":"partial"})");
    const auto partial = import("req-partial", ids)["body"];
    EXPECT_EQ(partial["status"], "partial");
    EXPECT_EQ(partial["items"][0]["status"], "inserted");
    EXPECT_NE(partial["items"][1]["status"], "inserted");

    call(http::verb::post, "/test/plugins", R"({"importOutcome":"not_dispatched"})");
    const auto refused = import("req-none", ids);
    EXPECT_EQ(refused["status"], 503);
    EXPECT_EQ(refused["body"]["error"]["code"], "plugin_import_not_dispatched");
    EXPECT_EQ(call(http::verb::get, "/test/plugins/insertions").second.size(), 1u);

    // Setting the outcome to completed here makes sure the refusal below comes from the lost
    // bridge and not from the earlier not_dispatched setting.
    call(http::verb::post, "/test/plugins", R"({"importOutcome":"completed","bridgeReady":false})");
    EXPECT_EQ(
        call(http::verb::get, "/plugins/target?pluginId=js%3Aspectrum").second["error"]["code"],
        "bridge_disconnected");
    EXPECT_EQ(import("req-offline", ids)["body"]["error"]["code"], "plugin_import_not_dispatched");
    EXPECT_EQ(call(http::verb::get, "/plugins").second["bridgeReady"], false);
    EXPECT_EQ(call(http::verb::post, "/test/plugins", R"({"importOutcome":"maybe"})").first,
              http::status::unprocessable_entity);
}

// Follows one job of three builds. At 0 ms the first is capturing and the last queued; at 100 ms
// one is done; at 200 ms, without the bridge, the job is interrupted; 200 ms after the resume it
// ends. The job then reads completed although one item failed and one was skipped, so its status
// doesn't vouch for its items.
TEST_F(SidecarPluginsRoutes, CapturesProgressOnTheClockAndStopWithoutReaper) {
    const auto [started, job] =
        call(http::verb::post, "/plugins/captures",
             R"({"pluginIds":["vst3:lofi-drive","vst3:broken-eq","js:midi-arp"],"force":false})");
    ASSERT_EQ(started, http::status::ok);
    const std::string id = job["id"];
    EXPECT_EQ(job["status"], "running");
    EXPECT_EQ(plugin("vst3:lofi-drive")["captureStatus"], "capturing");
    EXPECT_EQ(plugin("js:midi-arp")["captureStatus"], "queued");
    // A second start is refused while a job is active, even for a build which that job doesn't
    // contain.
    EXPECT_EQ(call(http::verb::post, "/plugins/captures", R"({"pluginIds":["js:spectrum"]})").first,
              http::status::conflict);

    now_ += 100ms;
    const auto one = call(http::verb::get, "/plugins/captures/" + id).second;
    EXPECT_EQ(one["completed"], 1);
    EXPECT_EQ(plugin("vst3:lofi-drive")["image"]["source"], "capture");

    // The bridge goes down before the clock moves, so the second build's time passes without it.
    // That build must wait, not fail, so that the resume can take it up again.
    call(http::verb::post, "/test/plugins", R"({"bridgeReady":false})");
    now_ += 100ms;
    const auto stopped = call(http::verb::get, "/plugins/captures").second;
    EXPECT_EQ(stopped["active"], nullptr);
    EXPECT_EQ(stopped["latest"]["status"], "interrupted");
    EXPECT_EQ(stopped["latest"]["items"][1]["status"], "waiting_daw");

    call(http::verb::post, "/test/plugins", R"({"bridgeReady":true})");
    EXPECT_EQ(call(http::verb::post, "/plugins/captures/" + id + "/resume").second["status"],
              "running");
    now_ += 200ms;
    const auto done = call(http::verb::get, "/plugins/captures/" + id).second;
    EXPECT_EQ(done["status"], "completed");
    EXPECT_EQ(done["items"][1]["status"], "failed");
    EXPECT_EQ(done["items"][2]["status"], "skipped");
    EXPECT_EQ(plugin("vst3:broken-eq")["captureStatus"], "failed");
}

// A job leaves uploaded pictures alone, with or without force, whereas the capture route of a
// single build replaces them. The steps build on each other: a picture captured in one is current
// in the next, so they can't be reordered freely.
TEST_F(SidecarPluginsRoutes, ACaptureQueuesOnlyBuildsThatNeedAPictureAndKeepsUploadedOnes) {
    ASSERT_EQ(call(http::verb::put, "/plugins/js%3Aspectrum/image", kPng).first, http::status::ok);
    const auto uploaded = plugin("js:spectrum")["image"];
    const auto borrowed = plugin("clap:tape-echo-st")["image"];
    const auto queued = [](const json& job) {
        std::vector<std::string> ids;
        for (const auto& item : job["items"]) {
            ids.push_back(item["pluginId"]);
        }
        return ids;
    };
    // Moves the clock by one step per queued build and one to spare, then reads the job: a total
    // of 2 means 300 ms.
    const auto finish = [&](const json& job) {
        now_ += 100ms * (job["total"].get<int>() + 1);
        return call(http::verb::get, "/plugins/captures/" + job["id"].get<std::string>()).second;
    };

    // Everything the page sends for "Capture missing": only the build without a picture and the
    // one whose picture is outdated are captured; current, borrowed and uploaded ones stay.
    const auto all = R"({"pluginIds":["js:spectrum","vst:bus-comp","vst3:tape-echo-st",
        "clap:tape-echo-st","vsti:grand-piano","vst3:lofi-drive"],"force":false})";
    const auto [status, job] = call(http::verb::post, "/plugins/captures", all);
    ASSERT_EQ(status, http::status::ok) << job.dump();
    EXPECT_EQ(job["total"], 2);
    const auto done = finish(job);
    EXPECT_EQ(done["status"], "completed");
    EXPECT_EQ(queued(done), (std::vector<std::string>{"vsti:grand-piano", "vst3:lofi-drive"}));
    EXPECT_EQ(plugin("vst3:lofi-drive")["image"]["source"], "capture");
    EXPECT_EQ(plugin("vsti:grand-piano")["image"]["freshness"], "current");
    EXPECT_EQ(plugin("js:spectrum")["image"], uploaded);
    EXPECT_EQ(plugin("clap:tape-echo-st")["image"], borrowed);
    EXPECT_EQ(plugin("vst:bus-comp")["image"]["source"], "manual");

    // Pressed again: nothing is left to capture, and the answer says so at once.
    const auto again = call(http::verb::post, "/plugins/captures", all).second;
    EXPECT_EQ(again["status"], "completed");
    EXPECT_EQ(again["total"], 0);

    // `force` takes current pictures again, but still not the uploaded one.
    const auto forced = call(http::verb::post, "/plugins/captures",
                             R"({"pluginIds":["js:spectrum","vst3:plate/reverb?1"],"force":true})")
                            .second;
    EXPECT_EQ(queued(finish(forced)), std::vector<std::string>{"vst3:plate/reverb?1"});
    EXPECT_EQ(plugin("vst3:plate/reverb?1")["image"]["source"], "capture");
    EXPECT_EQ(plugin("js:spectrum")["image"], uploaded);

    // A picture uploaded while its build waits in a job survives the job's capture.
    const auto waiting =
        call(http::verb::post, "/plugins/captures", R"({"pluginIds":["vst3:dongle-synth"]})")
            .second;
    ASSERT_EQ(waiting["total"], 1);
    // The upload falls between the start and the clock step, so the build is already queued when
    // it gets its own picture. Its item still ends as ready.
    ASSERT_EQ(call(http::verb::put, "/plugins/vst3%3Adongle-synth/image", kPng).first,
              http::status::ok);
    EXPECT_EQ(finish(waiting)["items"][0]["status"], "ready");
    EXPECT_EQ(plugin("vst3:dongle-synth")["image"]["source"], "manual");

    // The user's recapture of that one build does replace it.
    const auto [recaptured, record] = call(http::verb::post, "/plugins/js%3Aspectrum/capture");
    ASSERT_EQ(recaptured, http::status::ok) << record.dump();
    EXPECT_EQ(record["image"]["source"], "capture");
}

// A second service over the same store stands for the restarted sidecar. With a counter kept in
// memory, both services would begin at the same number, and a client asking for the old job would
// be shown the new one.
TEST_F(SidecarPluginsRoutes, CaptureJobIdsAreNotGivenAgainAfterARestart) {
    const auto first =
        call(http::verb::post, "/plugins/captures", R"({"pluginIds":["vst3:lofi-drive"]})").second;
    std::vector<std::string> notices;
    PluginLibraryService restarted(
        store_, read_plugin_catalogue(QUILLARBY_PLUGIN_CATALOG_DIR, notices),
        [] { return std::chrono::steady_clock::time_point{}; }, 100ms);
    const auto second = restarted.start_capture({"vst3:broken-eq"});
    EXPECT_NE(first["id"], second["id"]);
}

// Builds are counted by id, not looked up by position, so other catalogue entries don't matter.
// The scan answers with the updated library, which is searched without a second request.
TEST_F(SidecarPluginsRoutes, ScanBringsNewBuildsAndHiddenBuildsNeedTheFlag) {
    const auto ids_of = [](const json& library) {
        std::vector<std::string> ids;
        for (const auto& each : library["plugins"]) {
            ids.push_back(each["id"]);
        }
        return ids;
    };
    const auto before = ids_of(call(http::verb::get, "/plugins").second);
    EXPECT_EQ(std::count(before.begin(), before.end(), "vst3:granular-pad"), 0);
    EXPECT_EQ(std::count(before.begin(), before.end(), "vst3:dongle-synth"), 0);
    const auto scanned = ids_of(call(http::verb::post, "/plugins/scan").second);
    EXPECT_EQ(std::count(scanned.begin(), scanned.end(), "vst3:granular-pad"), 1);
    const auto all = ids_of(call(http::verb::get, "/plugins?includeHidden=true").second);
    EXPECT_EQ(std::count(all.begin(), all.end(), "vst3:dongle-synth"), 1);
}

// A pool that is shut down stands in for a full one without having to fill it. It needs its own
// router and dispatcher, because the fixture's routes were registered without it; the service is
// shared.
TEST_F(SidecarPluginsRoutes, HostWorkThePoolCannotTakeIsRefusedAsBusyWithPlugInWork) {
    // A pool that takes nothing more (as while the sidecar stops, or with every place taken).
    Router router;
    auto pool = make_plugin_host_work();
    pool->shut_down();
    register_plugins_routes(router, service_, false, pool);
    const Dispatcher dispatcher{kPluginsRoutesToken, router};
    // This goes through the fixture's own dispatcher. The id then enters the path unencoded, which
    // works as long as the first build's id has no slash or question mark.
    const auto library = call(http::verb::get, "/plugins").second;
    const std::string id = library["plugins"][0]["id"];
    for (const std::string& target :
         {std::string("/plugins/scan"), "/plugins/" + id + "/capture"}) {
        SCOPED_TRACE(target);
        const auto [status, answer] =
            testing::dispatch_json(dispatcher, kPluginsRoutesToken, http::verb::post, target, {});
        EXPECT_EQ(status, http::status::service_unavailable);
        EXPECT_EQ(answer["error"]["code"], "busy") << answer.dump();
        EXPECT_EQ(answer["error"]["message"],
                  "The sidecar is busy with other plug-in scans and captures; try again shortly.");
    }
}

// Edits are written to the store, so a second service opened on it must show them. Both builds get
// the categories but just the mono one, at index 1, the description.
TEST_F(SidecarPluginsRoutes, GroupEditsReachEveryBuildAndSurviveARestart) {
    ASSERT_EQ(
        call(
            http::verb::post, "/plugins/categories",
            R"({"pluginIds":["vst3:tape-echo-st","vst3:tape-echo-mono"],"categories":["混响","延迟"]})")
            .first,
        http::status::ok);
    call(http::verb::post, "/plugins/descriptions",
         R"({"pluginIds":["vst3:tape-echo-mono"],"description":"Warm repeats"})");
    std::vector<std::string> notices;
    PluginLibraryService reopened(
        store_, read_plugin_catalogue(QUILLARBY_PLUGIN_CATALOG_DIR, notices),
        [] { return std::chrono::steady_clock::time_point{}; }, 100ms);
    const auto library = reopened.library(false)["plugins"];
    EXPECT_EQ(library[1]["categoryOverrides"], json({"混响", "延迟"}));
    EXPECT_EQ(library[1]["description"], "Warm repeats");
    EXPECT_EQ(library[0]["categoryOverrides"], json({"混响", "延迟"}));
    // Null removes the override and the key leaves the record. An empty list can't do this: the
    // test of bad input expects no_category for it.
    call(http::verb::post, "/plugins/categories",
         R"({"pluginIds":["vst3:tape-echo-st"],"categories":null})");
    EXPECT_FALSE(plugin("vst3:tape-echo-st").contains("categoryOverrides"));
}

// Kind and size come from the bytes alone. The JPEG row holds height before width (0x0020 is 32,
// 0x0040 is 64); the WebP row holds each side less one, low byte first (0x7F + 1 is 128, 0x3F + 1
// is 64). The strings are given lengths because a zero byte would otherwise end them.
TEST(PluginPictureBytes, RecognisesKindsAndSizesByTheirBytes) {
    const struct {
        std::string bytes;
        std::string type;
        int width;
        int height;
    } cases[] = {
        {kPng, "image/png", 300, 150},
        {std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x00\x20\x00\x40\x03",
                     18) +
             std::string(12, '\0'),
         "image/jpeg", 64, 32},
        {std::string("RIFF\0\0\0\0WEBPVP8X", 16) + std::string(8, '\0') +
             std::string("\x7F\x00\x00\x3F\x00\x00", 6),
         "image/webp", 128, 64},
        {"GIF89a", "", 0, 0},
        {"", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto info = recognise_picture(c.bytes);
        // An empty type marks bytes that must not be recognised, which leaves no info to read.
        if (c.type.empty()) {
            EXPECT_FALSE(info);
            continue;
        }
        ASSERT_TRUE(info);
        EXPECT_EQ(info->media_type, c.type);
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
    }
}

// The tag matches alone, with a W/ prefix, inside a list with spaces around its commas, or through
// a star. Its quotes belong to it, so the last row, which cuts them off, must not match.
TEST(PluginPictureBytes, IfNoneMatchNamesTheTagInAListWeaklyOrByStar) {
    const std::string tag = picture_etag(kPng);
    EXPECT_EQ(tag.front(), '"');
    EXPECT_NE(tag, picture_etag("other bytes"));
    const struct {
        std::string header;
        bool matches;
    } cases[] = {
        {tag, true}, {"W/" + tag, true},      {"\"a\", " + tag + " , \"b\"", true},   {"*", true},
        {"", false}, {"\"a\", \"b\"", false}, {tag.substr(1, tag.size() - 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(etag_matches(c.header, tag), c.matches);
    }
}

} // namespace
} // namespace quillarby::sidecar
