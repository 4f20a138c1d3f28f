// The real quillarby-sidecar with the demo library: search, waveforms and the preview player
// over HTTP, previews on the silent clock.

#include "library_sidecar.h"
#include "sound/peaks.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <thread>

namespace quillarby::sidecar::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// Limit for one wait, not for a whole test.
constexpr auto kWaitLimit = 20s;
// The origin that the sidecar allows; sent when a test acts as the page.
constexpr const char* kPageOrigin = "quillarby://localhost";

/// The demo library in a fresh folder, and the sidecar started over it.
class DemoSidecar {
public:
    /// `silent`: previews on the silent clock; else on the system's audio output, as shipped.
    explicit DemoSidecar(bool silent = true)
        : library_(make_library(dir_.path() / "demo-library")),
          sidecar_(dir_.path() / "app", library_,
                   silent ? std::vector<std::string>{"--test-silent-audio"}
                          : std::vector<std::string>{}) {}

    // Asks for a stop and expects exit code 0, so each test that uses this class checks a clean
    // shutdown too. It runs before the members are destroyed, while the folder still exists.
    ~DemoSidecar() { sidecar_.stop(); }

    // Already resolved, so that paths built from it can be compared with those the sidecar
    // reports.
    const fs::path& library() const { return library_; }
    // The parent of the library: a place for files that the sidecar must not reach.
    const fs::path& dir() const { return dir_.path(); }

    // With `from_page` the request carries the page's origin, as a browser would add it; otherwise
    // it has no Origin header and gets no cross-origin treatment.
    HttpResponse call(http::verb method, const std::string& target, const std::string& body = {},
                      bool from_page = false) const {
        return sidecar_.call(method, target, body,
                             from_page ? Headers{{"Origin", kPageOrigin}} : Headers{});
    }

    json get(const std::string& target) const { return sidecar_.get(target); }

    /// POSTs to the preview player; answers the status and the HTTP status.
    std::pair<unsigned, json> preview(const std::string& action, const json& body) const {
        const auto response = call(http::verb::post, "/audio-preview/" + action, body.dump());
        return {response.result_int(), json::parse(response.body())};
    }

    // Asks for the status about every 20 ms until `done` accepts it. After kWaitLimit it records a
    // failure and returns the last status instead of throwing, so the caller's own checks still
    // run and show more.
    json wait_for_status(const std::function<bool(const json&)>& done) const {
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        json status;
        while (std::chrono::steady_clock::now() < deadline) {
            status = get("/audio-preview/status");
            if (done(status)) {
                return status;
            }
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "the preview never reached the state; last: " << status.dump();
        return status;
    }

private:
    // Static, because it runs while the object is still being built. It throws if the demo tool
    // fails, so no test goes on with a half-made library.
    static fs::path make_library(const fs::path& folder) {
        ChildProcess demo({QUILLARBY_DEMO_AUDIO_EXE, folder.string()}, environment_with({}), false);
        const auto status = demo.wait(60s);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            throw std::runtime_error("quillarby-demo-audio failed");
        }
        // Possible only after the tool has run, since the folder has to exist for its path to be
        // resolved.
        return fs::canonical(folder);
    }

    // The order is needed: the library is made inside dir_, and the sidecar starts over the
    // finished library. In reverse, the folder is removed last.
    TempDir dir_;
    fs::path library_;
    LibrarySidecar sidecar_;
};

/// Imports `roots` into the database through the scan routes, as the page does; answers the
/// finished job.
json import_into(const LibrarySidecar& sidecar, std::int64_t database, const json& roots,
                 const std::string& request_id) {
    // The start only answers a job number; the import itself goes on in the background.
    const auto started =
        sidecar.call_json(http::verb::post, "/sound-library/scan/start",
                          {{"roots", roots}, {"databaseId", database}, {"requestId", request_id}});
    EXPECT_EQ(started.result_int(), 200) << started.body();
    const auto job = json::parse(started.body())["jobId"].get<std::int64_t>();
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    json answer;
    while (std::chrono::steady_clock::now() < deadline) {
        answer = sidecar.get("/sound-library/scan/jobs/" + std::to_string(job));
        // "terminal" stays null while the job runs and then holds its outcome. It does not mean
        // success, so callers check the result themselves.
        if (!answer["terminal"].is_null()) {
            return answer;
        }
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "the import never ended; last: " << answer.dump();
    return answer;
}

TEST(SidecarProcessSound, SearchesTheDemoLibraryAndServesWaveformsToThePage) {
    DemoSidecar sidecar;
    const auto databases = sidecar.get("/sound-library/databases")["databases"];
    // The database takes the name of its folder, and the five files are those the demo tool
    // writes.
    EXPECT_EQ(databases[0]["name"], "demo-library");
    EXPECT_EQ(databases[0]["asset_count"], 5);

    const auto found = sidecar.get("/sound-library/search?q=swe&pageSize=100");
    // Three letters are enough to find "Sweep", and exactly one of the five files may match.
    ASSERT_EQ(found["total"], 1);
    const auto& sweep = found["records"][0];
    EXPECT_EQ(sweep["name"], "Sine Sweep 100-4000Hz.wav");
    EXPECT_EQ(sweep["path"], (sidecar.library() / "Sine Sweep 100-4000Hz.wav").string());
    EXPECT_EQ(sweep["bit_depth"], 24);

    const auto pages = sidecar.get("/sound-library/search?pageSize=2&sortBy=duration&sortDir=desc");
    // The total counts all matches, not just those on this page of two.
    EXPECT_EQ(pages["total"], 5);
    EXPECT_EQ(pages["records"].size(), 2u);
    // The sorting is repeated with the cursor, which goes into the address as it is, so it may not
    // contain characters that a query would need to escape.
    const auto next = sidecar.get("/sound-library/search?pageSize=2&sortBy=duration&sortDir=desc"
                                  "&cursor=" +
                                  pages["next_cursor"].get<std::string>());
    EXPECT_EQ(next["records"].size(), 2u);
    EXPECT_NE(next["records"][0]["id"], pages["records"][0]["id"]);
    // %7B is an opening brace, so the filter reads "{bad", which is not valid JSON.
    EXPECT_EQ(sidecar.call(http::verb::get, "/sound-library/search?filters=%7Bbad").result_int(),
              422);
    EXPECT_EQ(sidecar.call(http::verb::get, "/sound-library/assets/4242").result_int(), 404);

    // The stereo pad: 3 s, so 1200 points of each of 2 channels, read cross-origin by the page.
    const auto pad = sidecar.get("/sound-library/search?q=pad")["records"][0];
    // The last argument sends the request as the page, which is what the origin and expose checks
    // below depend on.
    const auto waveform =
        sidecar.call(http::verb::get,
                     "/sound-library/assets/" + std::to_string(pad["id"].get<std::int64_t>()) +
                         "/waveform?maxPoints=1200&priority=foreground",
                     {}, true);
    ASSERT_EQ(waveform.result_int(), 200);
    EXPECT_EQ(waveform["X-Waveform-Format"], "float32-le-peaks-v2");
    EXPECT_EQ(waveform["X-Waveform-Channels"], "2");
    EXPECT_EQ(waveform["X-Waveform-Points"], "1200");
    EXPECT_EQ(waveform["X-Waveform-Duration"], "3.0");
    EXPECT_FALSE(waveform["Server-Timing"].empty());
    EXPECT_EQ(waveform[http::field::access_control_allow_origin], kPageOrigin);
    // A page can read custom headers of a cross-origin answer only if this list names them, so it
    // is not enough that they are present.
    const std::string exposed(waveform[http::field::access_control_expose_headers]);
    for (const char* header : {"X-Waveform-Format", "X-Waveform-Channels", "X-Waveform-Points",
                               "X-Waveform-Duration", "Server-Timing"}) {
        EXPECT_NE(exposed.find(header), std::string::npos) << header;
    }
    // Two channels of 1200 points at 4 bytes each make 9600 bytes.
    ASSERT_EQ(waveform.body().size(), 2u * 1200u * 4u);
    const auto peaks = unpack_float32_le(waveform.body());
    // Rules out a waveform of the right size that holds only silence.
    EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), 0.1f);
}

TEST(SidecarProcessSound, AFolderOfTheUsersOwnIsImportedPlayedAndRescannedAcrossARestart) {
    TempDir dir;
    const fs::path library = dir.path() / "library";
    const fs::path own = dir.path() / "My Sounds";
    const fs::path elsewhere = dir.path() / "Elsewhere";
    // Has to exist before the first sidecar is made: LibrarySidecar looks for the folder once, in
    // its constructor, and waits for a database only if it was there.
    write_sound(library / "Configured.wav", {});
    write_sound(own / "Rain On Tin.wav", {1, 8000, 4000});
    write_sound(own / "Field" / "Crickets.wav", {1, 8000, 4000});
    write_sound(elsewhere / "Private.wav", {1, 8000, 4000});
    // Resolved, because the list of sources is compared with this exact text after the restart.
    const std::string own_path = fs::canonical(own).string();
    const std::string rain = own_path + "/Rain On Tin.wav";
    const auto play = [](const LibrarySidecar& sidecar, const std::string& path, int command) {
        return sidecar.call_json(http::verb::post, "/audio-preview/play",
                                 {{"owner", "sounds"}, {"path", path}, {"commandId", command}});
    };
    // The words go into the address unescaped, so they have to be plain letters.
    const auto found = [](const LibrarySidecar& sidecar, const std::string& words) {
        return sidecar.get("/sound-library/search?q=" + words + "&pageSize=10")["records"];
    };
    // Lives outside the block, as the id has to mean the same database to the second sidecar.
    std::int64_t database = 0;
    {
        LibrarySidecar sidecar(dir.path() / "app", library);
        database = json::parse(
            sidecar.call_json(http::verb::post, "/sound-library/databases", {{"name", "Mine"}})
                .body())["database"]["id"];
        // The braces around the path make a JSON array with one entry, as the scan route expects a
        // list of roots.
        const json done = import_into(sidecar, database, {own_path}, "own-1");
        EXPECT_EQ(done["status"], "completed");
        // Two files, one of them in the subfolder "Field", so the import goes down into folders.
        EXPECT_EQ(done["terminal"]["payload"]["files"], 2);
        const json rain_found = found(sidecar, "rain");
        ASSERT_EQ(rain_found.size(), 1U);
        EXPECT_EQ(rain_found[0]["database_id"], database);
        // The file is not in the configured library; importing its folder is what makes it
        // playable.
        EXPECT_EQ(play(sidecar, rain, 1).result_int(), 200);
        EXPECT_EQ(sidecar
                      .call(http::verb::get, "/sound-library/assets/" +
                                                 std::to_string(rain_found[0]["id"].get<int>()) +
                                                 "/waveform")
                      .result_int(),
                  200);
        // A path under no folder the user chose is refused as before.
        EXPECT_EQ(play(sidecar, (elsewhere / "Private.wav").string(), 2).result_int(), 403);
        // The first sidecar must be gone before the next one opens the same data folder.
        // LibrarySidecar does not stop itself with a check on destruction, so the test asks for
        // it.
        sidecar.stop();
    }

    // After a restart the folder is still the database's source: its files play, and "Scan
    // new and changed files" (the page imports the database's sources again) finds a new one.
    write_sound(own / "Thunder Far.wav", {1, 8000, 4000});
    LibrarySidecar restarted(dir.path() / "app", library);
    const json sources =
        restarted.get("/sound-library/sources?databaseId=" + std::to_string(database))["roots"];
    EXPECT_EQ(sources, json::array({own_path}));
    EXPECT_EQ(play(restarted, rain, 3).result_int(), 200);
    // The count covers the files found and not just the new ones: the two from before and "Thunder
    // Far.wav" make 3.
    EXPECT_EQ(import_into(restarted, database, sources, "own-2")["terminal"]["payload"]["files"],
              3);
    const json thunder = found(restarted, "thunder");
    ASSERT_EQ(thunder.size(), 1U);
    EXPECT_EQ(thunder[0]["database_id"], database);
    EXPECT_EQ(play(restarted, (elsewhere / "Private.wav").string(), 4).result_int(), 403);
    // As text this path begins with an allowed folder, but it leads out of it. A check that did
    // not resolve ".." would let it through.
    EXPECT_EQ(play(restarted, own_path + "/../Elsewhere/Private.wav", 5).result_int(), 403);
    restarted.call_json(http::verb::post, "/audio-preview/stop",
                        {{"owner", "sounds"}, {"commandId", 6}});
    restarted.stop();
}

TEST(SidecarProcessSound, PlaysStopsAndLoopsPreviewsOnTheSilentClock) {
    DemoSidecar sidecar;
    const std::string chord = (sidecar.library() / "Chord C Major.wav").string();

    // Play, status, stop; every answer echoes the id of the command that produced it.
    auto [code, played] = sidecar.preview("play", {{"owner", "sounds"},
                                                   {"path", chord},
                                                   {"startSeconds", 0},
                                                   {"endSeconds", nullptr},
                                                   {"volumeGain", 0.8},
                                                   {"commandId", 1765900000000001}});
    // The command ids have 16 digits, too many for 32 bits but below 2^53, so they are also exact
    // as JavaScript numbers. A shortened id would fail the echo check below.
    ASSERT_EQ(code, 200) << played.dump();
    EXPECT_EQ(played["state"], "playing");
    EXPECT_EQ(played["owner"], "sounds");
    EXPECT_EQ(played["commandId"], 1765900000000001);
    EXPECT_EQ(played["duration"], 3.0);
    // A null end means the end of the file, here its full 3 s.
    EXPECT_EQ(played["rangeEnd"], 3.0);
    EXPECT_EQ(played["clockSource"], "silent_clock");
    // A position past 0.05 s shows that the clock really runs and that "playing" is not just a
    // label.
    const auto moving =
        sidecar.wait_for_status([](const json& s) { return s["position"].get<double>() > 0.05; });
    EXPECT_EQ(moving["playing"], true);
    EXPECT_EQ(moving["commandId"], 1765900000000001);

    // Another owner takes the player over.
    auto [chat_code, chat] = sidecar.preview(
        "play", {{"owner", "chat"}, {"path", chord}, {"startSeconds", 1.0}, {"commandId", 3}});
    ASSERT_EQ(chat_code, 200);
    EXPECT_EQ(chat["owner"], "chat");
    // This id is far smaller than the previous owner's and is still accepted, so a new owner is
    // not measured against the old one's ids.
    EXPECT_EQ(chat["commandId"], 3);
    const auto [stop_code, stopped] =
        sidecar.preview("stop", {{"owner", "chat"}, {"commandId", 4}});
    ASSERT_EQ(stop_code, 200);
    EXPECT_EQ(stopped["state"], "stopped");
    EXPECT_EQ(stopped["playing"], false);
    EXPECT_EQ(stopped["commandId"], 4);
    EXPECT_EQ(sidecar.get("/audio-preview/status")["state"], "stopped");

    // A range plays to its end and stops there.
    sidecar.preview("play", {{"owner", "sounds"},
                             {"path", chord},
                             {"startSeconds", 0.2},
                             {"endSeconds", 0.35},
                             {"commandId", 1765900000000002}});
    // The range lasts only 0.15 s. The player was already stopped before this play, so the check
    // of the command id below is what ties the stop to this command.
    const auto ended =
        sidecar.wait_for_status([](const json& s) { return s["state"] == "stopped"; });
    // Exactly the end of the range, neither the last polled position nor a jump back to the start.
    EXPECT_DOUBLE_EQ(ended["position"].get<double>(), 0.35);
    EXPECT_EQ(ended["commandId"], 1765900000000002);

    // A looping range keeps playing inside it.
    sidecar.preview("play", {{"owner", "sounds"},
                             {"path", chord},
                             {"startSeconds", 0.0},
                             {"rangeStartSeconds", 0.0},
                             {"endSeconds", 0.1},
                             {"loop", true},
                             {"commandId", 1765900000000003}});
    // About three passes through the 0.1 s range; without the loop it would have stopped long
    // before.
    std::this_thread::sleep_for(300ms);
    const auto looping = sidecar.get("/audio-preview/status");
    EXPECT_EQ(looping["state"], "playing");
    EXPECT_EQ(looping["loop"], true);
    EXPECT_GE(looping["position"].get<double>(), 0.0);
    EXPECT_LE(looping["position"].get<double>(), 0.1);
    // Changes the running preview without a path, so the same sound goes on with the new loop and
    // rate settings.
    const auto [configure_code, configured] =
        sidecar.preview("configure", {{"owner", "sounds"},
                                      {"commandId", 1765900000000004},
                                      {"loop", false},
                                      {"playbackRate", 2.0}});
    ASSERT_EQ(configure_code, 200);
    EXPECT_EQ(configured["loop"], false);
    EXPECT_EQ(configured["rate"], 2.0);
    EXPECT_EQ(configured["commandId"], 1765900000000004);
    // With the loop off the preview has to run out. The returned status is not needed, as the wait
    // itself records a failure if the stop never comes.
    sidecar.wait_for_status([](const json& s) { return s["state"] == "stopped"; });
}

TEST(SidecarProcessSound, WithoutTheTestSwitchPlaysOnTheDeviceOrReportsWhyNot) {
    DemoSidecar sidecar(false);
    const std::string chord = (sidecar.library() / "Chord C Major.wav").string();
    // Gain 0 keeps the test quiet on a machine that does have an audio device.
    const auto [code, played] = sidecar.preview(
        "play", {{"owner", "sounds"}, {"path", chord}, {"commandId", 7}, {"volumeGain", 0}});
    // A missing device is not an HTTP error: the command is answered with 200 and the state tells
    // what happened.
    ASSERT_EQ(code, 200) << played.dump();
    // Never a silent clock that claims to play: on a machine without an audio device (as the
    // test machines are) the status carries the device error; with one it plays on it.
    if (played["state"] == "error") {
        EXPECT_EQ(played["playing"], false);
        EXPECT_TRUE(played["error"].is_string() && !played["error"].get<std::string>().empty());
        // The error has to stay visible to later polls, not just in the answer to the command.
        const auto polled = sidecar.get("/audio-preview/status");
        EXPECT_EQ(polled["state"], "error");
        EXPECT_EQ(polled["error"], played["error"]);
        EXPECT_EQ(polled["commandId"], 7);
    } else {
        EXPECT_EQ(played["clockSource"], "submitted_frames") << played.dump();
    }
    sidecar.preview("stop", {{"owner", "sounds"}, {"commandId", 8}});
}

TEST(SidecarProcessSound, RefusesFilesOutsideTheLibraryAndBadCommands) {
    DemoSidecar sidecar;
    // Beside the library, not in it.
    const fs::path outside = sidecar.dir() / "private.wav";
    { std::ofstream(outside) << "secret"; }
    fs::create_symlink(outside, sidecar.library() / "Sneaky Link.wav");
    const std::string library = sidecar.library().string();
    // Different ways out of the library: unrelated absolute paths, a step up with "..", a link
    // that leads out, a neighbour whose name merely begins with the library's path, and a relative
    // path. The neighbour would pass a plain comparison of the text's beginning.
    const std::string refused[] = {
        "/etc/passwd",
        outside.string(),
        library + "/../private.wav",
        library + "/Sneaky Link.wav",
        library + "-other/Noise Burst.wav",
        "Noise Burst.wav",
    };
    for (const auto& path : refused) {
        const auto [code, answer] =
            sidecar.preview("play", {{"owner", "sounds"}, {"path", path}, {"commandId", 1}});
        EXPECT_EQ(code, 403) << path;
        EXPECT_EQ(answer["error"]["code"], "forbidden") << path;
    }
    // Inside the library but absent, so the answer is 404 and not 403.
    const auto [missing_code, missing] = sidecar.preview(
        "play", {{"owner", "sounds"}, {"path", library + "/Gone.wav"}, {"commandId", 2}});
    EXPECT_EQ(missing_code, 404);
    // None of the refused commands may have started or changed the player.
    EXPECT_EQ(sidecar.get("/audio-preview/status")["state"], "stopped");

    // Each body has one fault: an unknown owner, no path, no command id, or a gain, rate, channel
    // or start that is out of range. Where a path is given, it names a file in the library, so the
    // file is not the cause of the refusal.
    const json bad_bodies[] = {
        {{"owner", "radio"}, {"path", library + "/Noise Burst.wav"}, {"commandId", 1}},
        {{"owner", "sounds"}, {"commandId", 1}},
        {{"owner", "sounds"}, {"path", library + "/Noise Burst.wav"}},
        {{"owner", "sounds"},
         {"path", library + "/Noise Burst.wav"},
         {"commandId", 1},
         {"volumeGain", 3}},
        {{"owner", "sounds"},
         {"path", library + "/Noise Burst.wav"},
         {"commandId", 1},
         {"playbackRate", 0}},
        {{"owner", "sounds"},
         {"path", library + "/Noise Burst.wav"},
         {"commandId", 1},
         {"channels", {5}}},
        {{"owner", "sounds"},
         {"path", library + "/Noise Burst.wav"},
         {"commandId", 1},
         {"startSeconds", -1}},
    };
    for (const auto& body : bad_bodies) {
        const auto [code, answer] = sidecar.preview("play", body);
        // Malformed commands answer 422 with a "detail" list, while a forbidden path answers 403
        // with an "error" object.
        EXPECT_EQ(code, 422) << body.dump();
        EXPECT_TRUE(answer["detail"].is_array()) << body.dump();
    }
}

} // namespace
} // namespace quillarby::sidecar::testing
