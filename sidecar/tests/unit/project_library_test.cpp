/*
 * Drives the project library through its HTTP routes against real files in a temporary directory,
 * and checks the project text reader on its own. The fixture writes a small tree of projects and
 * sounds, opens a store, and wires library, routes and dispatcher together, so a request made with
 * call() takes the route, the library, the disk and the store in one process. Some tests build a
 * second library over the same store, to see what persists or to give exports another duration.
 * Exports run in the background, so tests that need the result poll the project's record.
 */
#include "http/dispatcher.h"
#include "http/response.h"
#include "projects/project_library.h"
#include "projects/project_text.h"
#include "render/bridge_simulation.h"
#include "routes/all_routes.h"
#include "routes/project_library.h"
#include "sound_fixtures.h"
#include "sound_library_fixture.h"
#include "store/store.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using testing::encode;
using testing::read_sound_samples;
using testing::write_sound;
using testing::write_text_file;

constexpr const char* kProjectLibraryToken = "projects-token";

// A track counts by its opening line, closed or not: the third case has two TRACK lines and no
// closing bracket, and gives 2, while TRACKS and FILENAME give nothing. Media keep the order of
// first mention and appear once.
TEST(ProjectText, ReadsTracksMediaAndTitle) {
    const struct {
        const char* text;
        int tracks;
        std::vector<std::string> media;
        std::string title;
    } cases[] = {
        {"<REAPER_PROJECT 0.1\n>\n", 0, {}, ""},
        {"<REAPER_PROJECT\n  TITLE \"Big Scene\"\n  <TRACK {A}\n    <ITEM\n      <SOURCE WAVE\n"
         "        FILE \"Audio/kick one.wav\" 1\n      >\n    >\n  >\n  <TRACK {B}\n  >\n>\n",
         2,
         {"Audio/kick one.wav"},
         "Big Scene"},
        // Bare words, other quotes, repeats and names that only start like a keyword.
        {"<TRACK\nFILE bare.wav\nFILE 'single.flac'\nFILE bare.wav\nFILENAME x\n<TRACKS\n"
         "\t<TRACK\r\n",
         2,
         {"bare.wav", "single.flac"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = read_project_text(c.text);
        EXPECT_EQ(read.tracks, c.tracks);
        EXPECT_EQ(read.media, c.media);
        EXPECT_EQ(read.title, c.title);
    }
}

class SidecarProjectLibrary : public ::testing::Test {
protected:
    // The tree is written first, so the library is built over complete files. The store must exist
    // before the folders and the library, which are both built from it.
    void SetUp() override {
        const auto tone = [](long frame, int) { return frame % 2 == 0 ? 0.5 : -0.5; };
        // The numbers are channels, sample rate and frames: 8000 frames at 8000 per second last
        // 1.0 s in 2 channels. The export test relies on these values for its duration and byte
        // count.
        write_sound(root() / "Alpha" / "Audio" / "kick.wav",
                    {2, 8000, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone});
        // Two tracks, one with a file that exists and one with a file that does not, so Alpha
        // counts 2 media and 1 missing. Its upper-case extension must be accepted as well.
        write_text_file(root() / "Alpha" / "Alpha.RPP",
                        "<REAPER_PROJECT\n<TRACK\nFILE \"Audio/kick.wav\"\n>\n<TRACK\n"
                        "FILE \"Audio/gone.wav\"\n>\n>\n");
        write_text_file(root() / "Beta.rpp", "<REAPER_PROJECT\n<TRACK\n>\n>\n");
        write_sound(outside() / "ext.wav", {});
        // Three tracks opened and one closing bracket still count as 3 tracks. The title replaces
        // the file name in lists, and the absolute media path makes the file external rather than
        // missing.
        write_text_file(root() / "Sub" / "Gamma.rpp",
                        "<REAPER_PROJECT\nTITLE \"Gamma Title\"\n<TRACK\n<TRACK\n<TRACK\nFILE \"" +
                            (outside() / "ext.wav").string() + "\"\n>\n");
        write_sound(root() / "Complete" / "d.wav", {});
        write_text_file(root() / "Complete" / "Delta.rpp",
                        "<REAPER_PROJECT\n<TRACK\nFILE d.wav\n>\n");
        write_text_file(root() / "notes.txt", "not a project");
        write_text_file(outside() / "Outside.rpp", "<REAPER_PROJECT\n>\n");

        store_ = std::make_unique<Store>(dir_.path() / "sidecar.sqlite3", all_migrations());
        // The empty list means no sound folders, so media may come from the project folders alone;
        // the last test passes one to show the difference.
        folders_ = std::make_shared<LibraryFolders>(*store_, std::vector<fs::path>{});
        // A delay of 0 ms lets exports finish as soon as they can. folders_ is shared with the
        // library, so a change of roots in the settings shows in the guards the tests ask for
        // through folders_.
        library_ = std::make_shared<ProjectLibrary>(*store_, std::vector{root()},
                                                    std::chrono::milliseconds(0), folders_);
        register_project_library_routes(router_, library_, bridge_);
    }

    fs::path root() const { return dir_.path() / "projects"; }
    fs::path outside() const { return dir_.path() / "elsewhere"; }
    // Canonical form, as the records carry project paths with links resolved and tests compare
    // them as strings. The file must exist already, since fs::canonical throws otherwise.
    std::string project(const std::string& relative) const {
        return fs::canonical(root() / relative).string();
    }

    // Keeps the parsed body beside the raw response: body is null when the answer is not JSON, and
    // the waveform tests read headers and bytes from raw.
    struct Answer {
        http::status status;
        json body;
        HttpResponse raw;
    };
    // A null body means the request carries none. The body has to be set before prepare_payload(),
    // which derives the Content-Length header from it.
    Answer call(http::verb method, const std::string& target, const json& body = nullptr) {
        HttpRequest request{method, target, 11};
        request.set(http::field::authorization, std::string("Bearer ") + kProjectLibraryToken);
        if (!body.is_null()) {
            request.set(http::field::content_type, "application/json");
            request.body() = body.dump();
        }
        request.prepare_payload();
        auto response = dispatcher_.handle(request);
        const bool is_json = response[http::field::content_type].starts_with("application/json");
        return {response.result(), is_json ? json::parse(response.body()) : json(), response};
    }
    /// The project's record once no export of it runs any more (at most 5 s).
    static json ready_record(ProjectLibrary& library, const std::string& path) {
        json record;
        // Waits up to 500 times 10 ms. On a timeout the last record comes back still marked
        // Exporting, so callers have to check the status themselves. The library is a parameter
        // because some tests export with one of their own.
        for (int tries = 0; tries < 500; ++tries) {
            record = library.detail(path)["project"];
            if (record["preview_status"] != "Exporting") {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return record;
    }
    // The query includes its question mark. An error answer has no such key and would look like an
    // empty list here.
    json projects(const std::string& query = "") {
        return call(http::verb::get, "/project-library/projects" + query).body["projects"];
    }
    // Sends a new list request each time, so the record shows the state at the moment of the call.
    json by_name(const std::string& name) {
        for (const auto& record : projects()) {
            if (record["name"] == name) {
                return record;
            }
        }
        ADD_FAILURE() << "no project " << name;
        return {};
    }

    // Members are destroyed in reverse order, so the declaration order matters: the library goes
    // before the store it uses, and the directory with the database file goes last.
    testing::TempDir dir_;
    std::unique_ptr<Store> store_;
    // Starts out as not running; tests that need the bridge to accept requests call
    // set_state("ready") first.
    std::shared_ptr<BridgeSimulation> bridge_ = std::make_shared<BridgeSimulation>();
    std::shared_ptr<LibraryFolders> folders_;
    std::shared_ptr<ProjectLibrary> library_;
    Router router_;
    // Built before SetUp registers any route, so it has to look routes up in router_ at request
    // time rather than work from a copy.
    Dispatcher dispatcher_{kProjectLibraryToken, router_};
};

// Adds Epsilon to the four projects from SetUp. The media count includes the missing and the
// external files: Epsilon has 2 media, 0 missing and 1 external.
TEST_F(SidecarProjectLibrary, ListsProjectsWithTracksMediaAndHealth) {
    // Links judged by where they lead: media in the project's folder that leads out of it, and a
    // project file that leads out of the root (not listed, not read).
    write_sound(root() / "Epsilon" / "e.wav", {});
    fs::create_symlink(outside() / "ext.wav", root() / "Epsilon" / "linked.wav");
    write_text_file(root() / "Epsilon" / "Epsilon.rpp",
                    "<REAPER_PROJECT\n<TRACK\nFILE e.wav\n>\n<TRACK\nFILE linked.wav\n>\n>\n");
    fs::create_symlink(outside() / "Outside.rpp", root() / "Escape.rpp");
    const struct {
        std::string name;
        std::string relative;
        int tracks, media, missing, external;
        std::string health, label;
    } expected[] = {
        {"Alpha", "Alpha/Alpha.RPP", 2, 2, 1, 0, "Missing", "Missing Media"},
        {"Beta", "Beta.rpp", 1, 0, 0, 0, "No Media", "No Media"},
        {"Gamma Title", "Sub/Gamma.rpp", 3, 1, 0, 1, "External", "External Media"},
        {"Delta", "Complete/Delta.rpp", 1, 1, 0, 0, "OK", "Media Complete"},
        {"Epsilon", "Epsilon/Epsilon.rpp", 2, 2, 0, 1, "External", "External Media"},
    };
    // Exactly five: this is what shows that notes.txt and the link Escape.rpp are not listed. It
    // is an ASSERT because the lookups below depend on the records being there.
    ASSERT_EQ(projects().size(), std::size(expected));
    for (const auto& c : expected) {
        SCOPED_TRACE(c.name);
        const json record = by_name(c.name);
        EXPECT_EQ(record["relative"], c.relative);
        EXPECT_EQ(record["root"], fs::canonical(root()).string());
        EXPECT_EQ(record["track_count"], c.tracks);
        EXPECT_EQ(record["media_count"], c.media);
        EXPECT_EQ(record["missing_count"], c.missing);
        EXPECT_EQ(record["missing_media"].size(), static_cast<std::size_t>(c.missing));
        EXPECT_EQ(record["external_count"], c.external);
        EXPECT_EQ(record["health"], c.health);
        EXPECT_EQ(record["health_label"], c.label);
        EXPECT_EQ(record["status"], "Active");
        EXPECT_EQ(record["favorite"], false);
        EXPECT_EQ(record["preview_audio_path"], "");
    }
    // Sorting and searching.
    std::vector<std::string> names;
    for (const auto& record : projects("?sortBy=name_desc")) {
        names.push_back(record["name"]);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Gamma Title", "Epsilon", "Delta", "Beta", "Alpha"}));
    EXPECT_EQ(projects("?q=GAMMA").size(), 1U);
    EXPECT_EQ(projects("?q=complete").size(), 1U); // by its relative path
}

// Separates three kinds of refusal: 403 for a path outside the roots, even one that exists; 404
// for a path inside them that is no project, for an unknown folder id, or for a root that is no
// folder; 422 for a value of the wrong form. A relative project path counts as outside, while a
// relative root is a malformed setting.
TEST_F(SidecarProjectLibrary, RefusesPathsOutsideTheFoldersAndBadInput) {
    // The dots stay in the string, so the library itself has to resolve them: the path begins with
    // the root and still names a file outside it.
    const std::string escape = (root() / ".." / "elsewhere" / "Outside.rpp").string();
    const struct {
        http::verb method;
        std::string target;
        json body;
        http::status status;
    } cases[] = {
        {http::verb::get, "/project-library/projects/detail?path=" + encode(escape), nullptr,
         http::status::forbidden},
        {http::verb::get, "/project-library/projects/detail?path=relative.rpp", nullptr,
         http::status::forbidden},
        {http::verb::get,
         "/project-library/projects/detail?path=" + encode((root() / "none.rpp").string()), nullptr,
         http::status::not_found},
        {http::verb::get,
         "/project-library/projects/detail?path=" + encode((root() / "notes.txt").string()),
         nullptr, http::status::not_found},
        {http::verb::put,
         "/project-library/projects/metadata",
         {{"path", escape}, {"favorite", true}},
         http::status::forbidden},
        {http::verb::put,
         "/project-library/projects/metadata",
         {{"path", project("Beta.rpp")}, {"status", "Maybe"}},
         http::status::unprocessable_entity},
        {http::verb::put,
         "/project-library/projects/metadata",
         {{"path", project("Beta.rpp")}},
         http::status::unprocessable_entity},
        {http::verb::put,
         "/project-library/projects/folder",
         {{"path", project("Beta.rpp")}, {"folderId", "pf-none"}},
         http::status::not_found},
        {http::verb::put,
         "/project-library/settings",
         {{"roots", {(outside() / "none").string()}}},
         http::status::not_found},
        {http::verb::put,
         "/project-library/settings",
         {{"roots", {(root() / "notes.txt").string()}}},
         http::status::not_found},
        {http::verb::put,
         "/project-library/settings",
         {{"roots", {"projects"}}},
         http::status::unprocessable_entity},
        {http::verb::put,
         "/project-library/settings",
         {{"sortBy", "size"}},
         http::status::unprocessable_entity},
        {http::verb::post,
         "/project-library/projects/waveform",
         {{"path", escape}},
         http::status::forbidden},
        {http::verb::post,
         "/project-library/projects/waveform",
         {{"path", (outside() / "ext.wav").string()}},
         http::status::forbidden},
        {http::verb::post,
         "/project-library/projects/preview/export",
         {{"path", project("Beta.rpp")}, {"boundsMode", "everything"}},
         http::status::unprocessable_entity},
        {http::verb::get, "/project-library/projects?sortBy=size", nullptr,
         http::status::unprocessable_entity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " " + c.body.dump());
        EXPECT_EQ(call(c.method, c.target, c.body).status, c.status);
    }
    // Nothing was changed by the refused requests.
    EXPECT_EQ(call(http::verb::get, "/project-library/settings").body["roots"],
              json::array({fs::canonical(root()).string()}));
}

TEST_F(SidecarProjectLibrary, KeepsFavouritesDoneAndFoldersAndRefusesTakenNames) {
    const auto folder = call(http::verb::post, "/project-library/folders", {{"name", " Scenes "}});
    ASSERT_EQ(folder.status, http::status::ok);
    EXPECT_EQ(folder.body["folder"]["name"], "Scenes");
    const std::string id = folder.body["folder"]["id"];

    // Names are taken regardless of case, for creating as well as for renaming: SCENES below
    // collides with Scenes too.
    for (const auto& name : {"Scenes", "scenes"}) {
        const auto taken = call(http::verb::post, "/project-library/folders", {{"name", name}});
        EXPECT_EQ(taken.status, http::status::conflict);
        EXPECT_NE(taken.body["error"]["message"].get<std::string>().find("already exists"),
                  std::string::npos);
    }
    const auto other = call(http::verb::post, "/project-library/folders", {{"name", "Other"}});
    const std::string other_id = other.body["folder"]["id"];
    EXPECT_EQ(call(http::verb::patch, "/project-library/folders/" + other_id, {{"name", "SCENES"}})
                  .status,
              http::status::conflict);

    const std::string beta = project("Beta.rpp");
    // Two requests with one field each. The record later shows both marks, so a field left out of
    // a request keeps its stored value instead of being reset.
    call(http::verb::put, "/project-library/projects/metadata",
         {{"path", beta}, {"favorite", true}});
    call(http::verb::put, "/project-library/projects/metadata",
         {{"path", beta}, {"status", "Done"}});
    call(http::verb::put, "/project-library/projects/folder", {{"path", beta}, {"folderId", id}});
    // The project is tied to the folder's id, so the new name shows in its record without
    // assigning it again.
    call(http::verb::patch, "/project-library/folders/" + id, {{"name", "Scenes Renamed"}});
    json record = by_name("Beta");
    EXPECT_EQ(record["favorite"], true);
    EXPECT_EQ(record["status"], "Done");
    EXPECT_EQ(record["folder_id"], id);
    EXPECT_EQ(record["folder_name"], "Scenes Renamed");

    // The marks live in the database: a new library over it still has them.
    ProjectLibrary reopened(*store_, {root()}, std::chrono::milliseconds(0));
    EXPECT_EQ(reopened.detail(beta)["project"]["favorite"], true);

    EXPECT_EQ(call(http::verb::delete_, "/project-library/folders/" + id).status, http::status::ok);
    record = by_name("Beta");
    EXPECT_TRUE(record["folder_id"].is_null());
    EXPECT_EQ(record["favorite"], true);
    const auto folders = call(http::verb::get, "/project-library/settings").body["projectFolders"];
    ASSERT_EQ(folders.size(), 1U);
    EXPECT_EQ(folders[0]["name"], "Other");
}

TEST_F(SidecarProjectLibrary, RevisionMovesOnlyWhenProjectFilesChange) {
    const auto revision = [&] {
        return call(http::verb::get, "/project-library/watch-status").body["revision"];
    };
    const json first = revision();
    EXPECT_EQ(revision(), first);
    call(http::verb::put, "/project-library/projects/metadata",
         {{"path", project("Beta.rpp")}, {"favorite", true}});
    EXPECT_EQ(revision(), first);
    write_text_file(root() / "New.rpp", "<REAPER_PROJECT\n>\n");
    const json added = revision();
    EXPECT_NE(added, first);
    // The same file again, grown from 18 to 27 bytes, so the change can be told by size even if
    // both writes fall within one clock tick of the file system.
    write_text_file(root() / "New.rpp", "<REAPER_PROJECT\n<TRACK\n>\n>\n");
    EXPECT_NE(revision(), added);
}

// Saved roots replace the folders the library was built with, and a key left out of the request
// does not get in the way: recursive is still true after the first one.
TEST_F(SidecarProjectLibrary, SettingsNarrowTheRootsAndRecursion) {
    const auto saved = call(http::verb::put, "/project-library/settings",
                            {{"roots", {(root() / "Sub").string()}}, {"watchFolder", true}});
    ASSERT_EQ(saved.status, http::status::ok);
    EXPECT_EQ(saved.body["watchFolder"], true);
    EXPECT_EQ(saved.body["recursive"], true);
    ASSERT_EQ(projects().size(), 1U);
    // A project under the given folders but outside the chosen roots is refused too.
    EXPECT_EQ(call(http::verb::get,
                   "/project-library/projects/detail?path=" + encode(project("Beta.rpp")))
                  .status,
              http::status::forbidden);

    call(http::verb::put, "/project-library/settings",
         {{"roots", {root().string()}}, {"recursive", false}});
    ASSERT_EQ(projects().size(), 1U);
    EXPECT_EQ(projects()[0]["name"], "Beta");
}

// The same folders_ object is asked before and after the settings change, so the answers turning
// from Outside to Allowed show that the guards follow the stored roots without anything being
// rebuilt.
TEST_F(SidecarProjectLibrary, AFolderSetInThePreferencesIsAProjectFolderFromThenOn) {
    // The configured folders only seed the roots: a folder the user adds is one of them.
    const std::string own = fs::canonical(outside()).string();
    const std::string seeded = fs::canonical(root()).string();
    EXPECT_EQ(folders_->projects()->check(project("Beta.rpp")).verdict,
              PathGuard::Verdict::Allowed);
    EXPECT_EQ(folders_->everything()->check(own + "/ext.wav").verdict, PathGuard::Verdict::Outside);

    // The trailing /. gives the folder in a form that is not canonical; the answer has to hold the
    // resolved path, otherwise one folder could be stored under several spellings.
    const auto saved = call(http::verb::put, "/project-library/settings",
                            {{"roots", {seeded, outside().string() + "/."}}});
    ASSERT_EQ(saved.status, http::status::ok);
    EXPECT_EQ(saved.body["roots"], json::array({seeded, own}));
    std::vector<std::string> names;
    for (const auto& record : projects("?sortBy=name_asc")) {
        names.push_back(record["name"]);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma Title", "Outside"}));
    EXPECT_EQ(by_name("Outside")["root"], own);
    // Its audio is read and played like that of the seeded folder.
    EXPECT_EQ(
        call(http::verb::post, "/project-library/projects/waveform", {{"path", own + "/ext.wav"}})
            .status,
        http::status::ok);
    EXPECT_EQ(folders_->everything()->check(own + "/ext.wav").verdict, PathGuard::Verdict::Allowed);

    // The choice is kept; the seed no longer applies once the user dropped it.
    call(http::verb::put, "/project-library/settings", {{"roots", {own}}});
    // New folders and a new library over the same store, again given root() as their seed: the
    // stored list, which holds only the other folder, has to win over that argument.
    auto reopened_folders = std::make_shared<LibraryFolders>(*store_, std::vector<fs::path>{});
    ProjectLibrary reopened(*store_, std::vector{root()}, std::chrono::milliseconds(0),
                            reopened_folders);
    EXPECT_EQ(reopened.settings()["roots"], json::array({own}));
    EXPECT_EQ(reopened.list("", "")["projects"].size(), 1U);
    EXPECT_EQ(reopened_folders->projects()->check(project("Beta.rpp")).verdict,
              PathGuard::Verdict::Outside);
    EXPECT_THROW(reopened.detail(project("Beta.rpp")), ApiError);
}

// Alpha names a file that does not exist, yet its export succeeds: missing media is reported and
// does not stop a preview. The waveform can then be asked for by the audio's path or the
// project's.
TEST_F(SidecarProjectLibrary, ExportsAPreviewWhoseWaveformReadsByAudioOrProjectPath) {
    const std::string alpha = project("Alpha/Alpha.RPP");
    const auto exported = call(http::verb::post, "/project-library/projects/preview/export",
                               {{"path", alpha}, {"boundsMode", "time_sel"}});
    ASSERT_EQ(exported.status, http::status::ok);
    EXPECT_EQ(exported.body["project"]["path"], alpha);

    json record;
    for (int tries = 0; tries < 500; ++tries) {
        record = call(http::verb::get, "/project-library/projects/detail?path=" + encode(alpha))
                     .body["project"];
        if (record["preview_status"] == "Ready") {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(record["preview_status"], "Ready");
    EXPECT_NE(record["preview_exported_at"], "");
    EXPECT_DOUBLE_EQ(record["preview_duration"].get<double>(), 1.0); // kick.wav: 8000 frames

    for (const auto& path : {record["preview_audio_path"].get<std::string>(), alpha}) {
        SCOPED_TRACE(path);
        const auto answer = call(http::verb::post, "/project-library/projects/waveform",
                                 {{"path", path}, {"maxPoints", 100}});
        ASSERT_EQ(answer.status, http::status::ok);
        EXPECT_EQ(answer.raw["X-Waveform-Format"], "float32-le-peaks-v2");
        EXPECT_EQ(answer.raw["X-Waveform-Channels"], "2");
        EXPECT_EQ(answer.raw["X-Waveform-Points"], "100");
        // 2 channels times 100 points times 4 bytes per 32-bit float make 800 bytes.
        EXPECT_EQ(answer.raw.body().size(), 2U * 100U * 4U);
        EXPECT_EQ(answer.raw["X-Waveform-Duration"], "1.0");
    }
    // A project without a preview has no audio to draw.
    EXPECT_EQ(call(http::verb::post, "/project-library/projects/waveform",
                   {{"path", project("Beta.rpp")}})
                  .status,
              http::status::not_found);
}

// Goes through the bridge states in order: not running and busy both give 503, ready lets requests
// pass. A missing preview gives 409 even when the bridge is ready.
TEST_F(SidecarProjectLibrary, OpeningAndLoadingToATabGoThroughTheBridge) {
    const std::string delta = project("Complete/Delta.rpp");
    const auto refused =
        call(http::verb::post, "/project-library/projects/open", {{"path", delta}});
    EXPECT_EQ(refused.status, http::status::service_unavailable);
    EXPECT_EQ(refused.body["error"]["message"],
              "Quillarby Bridge is not running. Start it in REAPER and try again.");
    EXPECT_EQ(by_name("Delta")["last_opened"], "");

    bridge_->set_state("ready");
    const auto opened = call(http::verb::post, "/project-library/projects/open", {{"path", delta}});
    ASSERT_EQ(opened.status, http::status::ok);
    EXPECT_NE(opened.body["project"]["last_opened"], "");

    // One selection is sent three times; only the preview and the bridge state change between the
    // answers 409, 200 and 503.
    const json selection = {
        {"path", delta}, {"audioStart", 0.5}, {"audioEnd", 1.5}, {"preRoll", 0}};
    EXPECT_EQ(
        call(http::verb::post, "/project-library/projects/selection/load-to-tab", selection).status,
        http::status::conflict); // no preview yet
    library_->export_preview(delta);
    for (int tries = 0;
         tries < 500 && library_->detail(delta)["project"]["preview_status"] != "Ready"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(
        call(http::verb::post, "/project-library/projects/selection/load-to-tab", selection).status,
        http::status::ok);
    bridge_->set_state("busy");
    EXPECT_EQ(
        call(http::verb::post, "/project-library/projects/selection/load-to-tab", selection).status,
        http::status::service_unavailable);
}

// Both names end in .wav, so the extension says nothing; what counts is that the path is not a
// regular file. The answer is 415 for the export and for the waveform alike.
TEST_F(SidecarProjectLibrary, RefusesToExportNonFilesAndLeavesMediaOutsideTheFoldersOut) {
    // A FIFO named as media (opening it would wait for a writer for ever) and a folder named as
    // media refuse the export, as a play request of them is refused.
    ASSERT_EQ(::mkfifo((root() / "Hostile" / "pipe.wav").c_str(), 0600), -1); // no folder yet
    fs::create_directories(root() / "Hostile");
    ASSERT_EQ(::mkfifo((root() / "Hostile" / "pipe.wav").c_str(), 0600), 0);
    fs::create_directories(root() / "Hostile" / "folder.wav");
    for (const char* media : {"pipe.wav", "folder.wav"}) {
        SCOPED_TRACE(media);
        const fs::path file = root() / "Hostile" / (std::string("Via ") + media + ".rpp");
        // Missing media before it is only reported; the non-file still refuses the export.
        write_text_file(file, std::string("<REAPER_PROJECT\n<TRACK\nFILE gone.wav\n>\n<TRACK\n"
                                          "FILE ") +
                                  media + "\n>\n>\n");
        const auto refused = call(http::verb::post, "/project-library/projects/preview/export",
                                  {{"path", fs::canonical(file).string()}});
        EXPECT_EQ(refused.status, http::status::unsupported_media_type) << refused.body.dump();
        EXPECT_EQ(call(http::verb::post, "/project-library/projects/waveform",
                       {{"path", (root() / "Hostile" / media).string()}})
                      .status,
                  http::status::unsupported_media_type);
        // Nothing was started: the project is not busy and has no preview.
        const auto record = library_->detail(fs::canonical(file).string())["project"];
        EXPECT_EQ(record["preview_status"], "None");
        // replace_extension() swaps only the last extension, so Via pipe.wav.rpp becomes Via
        // pipe.wav.preview.wav, the name looked for beside the project.
        EXPECT_FALSE(fs::exists(fs::path(file).replace_extension(".preview.wav")));
    }
}

// The sounds differ in both level and length, so either one gives a mix-up away: loud is 2000
// frames (0.25 s) at 0.75, quiet is 4000 frames (0.5 s) at 0.25.
TEST_F(SidecarProjectLibrary, LeavesMediaOutsideTheFoldersOutOfTheExportUnread) {
    // A link inside the project folder that leads to a loud sound outside the folders comes
    // first, a quiet sound inside after it: the preview is the quiet one.
    write_sound(outside() / "loud.wav",
                {1, 8000, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](long, int) { return 0.75; }});
    write_sound(root() / "Linked" / "quiet.wav",
                {1, 8000, 4000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](long, int) { return 0.25; }});
    fs::create_symlink(outside() / "loud.wav", root() / "Linked" / "link.wav");
    const auto file = root() / "Linked" / "Linked.rpp";
    write_text_file(file, "<REAPER_PROJECT\n<TRACK\nFILE link.wav\n>\n<TRACK\nFILE \"" +
                              (outside() / "loud.wav").string() +
                              "\"\n>\n<TRACK\nFILE quiet.wav\n>\n>\n");
    const std::string path = fs::canonical(file).string();
    const auto exported = call(http::verb::post, "/project-library/projects/preview/export",
                               {{"path", path}, {"boundsMode", "time_sel"}});
    ASSERT_EQ(exported.status, http::status::ok) << exported.body.dump();

    const json record = ready_record(*library_, path);
    ASSERT_EQ(record["preview_status"], "Ready");
    EXPECT_DOUBLE_EQ(record["preview_duration"].get<double>(), 0.5); // quiet.wav, not loud.wav
    const auto samples = read_sound_samples(record["preview_audio_path"].get<std::string>());
    ASSERT_EQ(samples.size(), 4000U);
    // The tolerance of 0.001 is far wider than a 16-bit step (1/32768, about 0.00003), so rounding
    // passes while a sample of 0.75 does not.
    for (const float sample : samples) {
        ASSERT_NEAR(sample, 0.25, 0.001); // nothing of the loud sound
    }
    // Both ways to the outside sound are reported, and playing the link is still refused.
    EXPECT_EQ(record["external_media"], json::array({(root() / "Linked" / "link.wav").string(),
                                                     (outside() / "loud.wav").string()}));
    EXPECT_EQ(call(http::verb::post, "/project-library/projects/waveform",
                   {{"path", (root() / "Linked" / "link.wav").string()}})
                  .status,
              http::status::forbidden);
}

// export_preview() returns while the export still runs. By then the media must have been checked
// and held in a form that no longer depends on the name, as the name is given to another file
// right after.
TEST_F(SidecarProjectLibrary, AnExportReadsTheMediaItCheckedThoughALinkIsSwappedInAfterwards) {
    write_sound(outside() / "loud.wav",
                {1, 8000, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](long, int) { return 0.75; }});
    const auto take = root() / "Swap" / "take.wav";
    write_sound(take,
                {1, 8000, 4000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](long, int) { return 0.25; }});
    const auto file = root() / "Swap" / "Swap.rpp";
    write_text_file(file, "<REAPER_PROJECT\n<TRACK\nFILE take.wav\n>\n>\n");
    const std::string path = fs::canonical(file).string();
    // An export that takes a while, as REAPER's does.
    ProjectLibrary slow(*store_, std::vector{root()}, std::chrono::milliseconds(500));
    // The 500 ms delay leaves time for the swap below to happen before the audio is written; with
    // 0 ms the export could be over first, and the test would show nothing.
    slow.export_preview(path);
    fs::remove(take);
    fs::create_symlink(outside() / "loud.wav", take);

    const json record = ready_record(slow, path);
    ASSERT_EQ(record["preview_status"], "Ready");
    const auto samples = read_sound_samples(record["preview_audio_path"].get<std::string>());
    ASSERT_EQ(samples.size(), 4000U); // the take as it was checked
    for (const float sample : samples) {
        ASSERT_NEAR(sample, 0.25, 0.001); // nothing of the outside sound
    }
}

// A preview's place beside its project does not vouch for it: the path is judged again by where it
// leads when the waveform is asked for.
TEST_F(SidecarProjectLibrary, AWaveformReadsNoPreviewAudioSwappedForALinkLeadingOut) {
    const std::string alpha = project("Alpha/Alpha.RPP");
    ASSERT_EQ(call(http::verb::post, "/project-library/projects/preview/export",
                   {{"path", alpha}, {"boundsMode", "time_sel"}})
                  .status,
              http::status::ok);
    const fs::path audio = ready_record(*library_, alpha)["preview_audio_path"].get<std::string>();
    // The replacement is a real sound, so the 403 comes from its location and not from a failure
    // to read it.
    fs::remove(audio);
    fs::create_symlink(outside() / "ext.wav", audio);

    // By the project's path (the preview is found beside it) and by the audio's own path.
    for (const auto& path : {alpha, audio.string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(
            call(http::verb::post, "/project-library/projects/waveform", {{"path", path}}).status,
            http::status::forbidden);
    }
}

// Holds the limit full with exports that do not end by themselves during the test, so the outcome
// does not depend on timing.
TEST_F(SidecarProjectLibrary, RunsAFewExportsAtOnceAndRefusesMoreAsBusy) {
    // Exports that take long (an hour unless stopped): the library ends them when it goes.
    auto slow =
        std::make_shared<ProjectLibrary>(*store_, std::vector{root()}, std::chrono::hours(1));
    std::vector<std::string> projects;
    // The <= makes one project more than may run at once: with a limit of 4, P0 to P4, of which P4
    // is the one refused.
    for (std::size_t i = 0; i <= kMaxRunningExports; ++i) {
        const auto file = root() / "Many" / ("P" + std::to_string(i) + ".rpp");
        write_text_file(file, "<REAPER_PROJECT\n>\n");
        projects.push_back(fs::canonical(file).string());
    }
    for (std::size_t i = 0; i < kMaxRunningExports; ++i) {
        EXPECT_EQ(slow->export_preview(projects[i])["project"]["preview_status"], "Exporting");
    }
    try {
        slow->export_preview(projects.back());
        ADD_FAILURE() << "a fifth export was started";
    } catch (const ApiError& busy) {
        EXPECT_EQ(busy.status(), http::status::conflict);
        EXPECT_EQ(busy.code(), "busy");
    }
    // The refused project is not left marked as exporting.
    EXPECT_EQ(slow->detail(projects.back())["project"]["preview_status"], "None");
    slow.reset(); // stops and joins the running exports at once
}

// The same project is exported twice over one store, once without and once with the sound folder;
// the two previews differ only in what the export was allowed to read.
TEST_F(SidecarProjectLibrary, ExportsMediaFromTheFoldersAPlayRequestMayRead) {
    // As shipped, media may also lie in the sound library folders, where a play request reads it.
    const auto sounds = dir_.path() / "sounds";
    // Beside the root, so it belongs to no project folder. 4000 frames at 8000 per second last 0.5
    // s, the value that tells boom.wav from silence.
    write_sound(sounds / "boom.wav", {1, 8000, 4000});
    const auto file = root() / "Uses Library.rpp";
    write_text_file(file, "<REAPER_PROJECT\n<TRACK\nFILE \"" + (sounds / "boom.wav").string() +
                              "\"\n>\n>\n");
    const std::string path = fs::canonical(file).string();
    // The project folders alone leave it out: the preview is silence.
    EXPECT_EQ(
        call(http::verb::post, "/project-library/projects/preview/export", {{"path", path}}).status,
        http::status::ok);
    json record = ready_record(*library_, path);
    ASSERT_EQ(record["preview_status"], "Ready");
    EXPECT_NE(record["preview_duration"].get<double>(), 0.5);

    ProjectLibrary shipped(*store_, std::vector{root()}, std::chrono::milliseconds(0),
                           std::make_shared<LibraryFolders>(*store_, std::vector{sounds}));
    // The earlier export has finished by now, since ready_record() waited for it, so the two do
    // not write the same preview at once.
    shipped.export_preview(path);
    record = ready_record(shipped, path);
    ASSERT_EQ(record["preview_status"], "Ready");
    EXPECT_DOUBLE_EQ(record["preview_duration"].get<double>(), 0.5); // boom.wav, not silence
}

} // namespace
} // namespace quillarby::sidecar
