// The plug-in host joined to the plug-in library: its result files read, the reasons a scan
// gives when the host cannot run, and scans and captures through a fake host (a shell script
// that answers as the host does), so no wine is needed.

#include "child_process.h"
#include "dispatch_json.h"
#include "http/dispatcher.h"
#include "http/response.h"
#include "http/server.h"
#include "http_client.h"
#include "plugins/host_result.h"
#include "plugins/plugin_host_runner.h"
#include "plugins/plugin_library_service.h"
#include "plugins/plugins_schema.h"
#include "routes/plugins.h"
#include "temp_dir.h"

#include <boost/asio/io_context.hpp>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kHostTestToken = "plugin-host-token";
/// The signature and header of a 320 × 240 PNG picture.
const std::string kHostPng("\x89PNG\r\n\x1a\n\x00\x00\x00\x0DIHDR\x00\x00\x01\x40\x00\x00\x00\xF0"
                           "\x08\x02\x00\x00\x00",
                           29);

// Makes the parent folders first, so a test can name a file in a folder that does not exist yet; a
// file already there is overwritten. The stream is a temporary, so the text is written out and the
// file closed before the function returns and a host can look at it.
void write_host_test_file(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A stand-in for the plug-in host: reads the same options and writes a result file. The module's
// file name picks the answer: "two.clap" lists two classes, "broken.dll" fails to load,
// "hangs.vst3" starts a child that would outlive it and then never finishes, "held.clap" says
// it started (a line in "started") and waits for a file "release" before it lists two classes;
// a capture copies picture.png beside the script, except for the class "nopicture", whose editor
// is blank, and hangs as "hangs.vst3" does while a file "hang-captures" lies beside the script.
// Every listing adds its module to "listings".
constexpr const char* kFakeHost = R"(#!/bin/sh
here=$(dirname "$0")
while [ $# -gt 1 ]; do
  case "$1" in
    --result) result=$2 ;; --enumerate) module=$2 ;; --capture) module=$2; capture=1 ;;
    --class-id) class=$2 ;; --output) output=$2 ;;
  esac
  shift 2
done
[ -z "$capture" ] && echo "$module" >> "$here/listings"
case "$module" in
  *hangs.vst3) sleep 60 & echo $! > "$here/orphan.pid"; sleep 60 ;;
  *held.clap) echo >> "$here/started"; while [ ! -e "$here/release" ]; do sleep 0.02; done ;;
  *broken.dll) printf '{"schema":1,"status":"error","code":"load_failed","diagnostic":"","stage":"module_load"}' > "$result"; exit 1 ;;
esac
if [ -n "$capture" ] && [ -e "$here/hang-captures" ]; then
  sleep 60 & echo $! > "$here/orphan.pid"; sleep 60
fi
if [ -n "$capture" ]; then
  if [ "$class" = nopicture ]; then
    printf '{"schema":1,"status":"error","code":"capture_empty","diagnostic":"","stage":"render"}' > "$result"; exit 1
  fi
  cp "$here/picture.png" "$output"
  printf '{"schema":1,"status":"ok","classes":[],"width":320,"height":240,"method":"private-desktop-printwindow","stage":"encode"}' > "$result"
  exit 0
fi
printf '{"schema":1,"status":"ok","classes":[{"classId":"one","name":"Tape \\"One\\"","vendor":"Fake Audio","category":"Fx|Delay","version":"1.2.0"},{"classId":"nopicture","name":"Blank Synth","vendor":"Fake Audio","category":"Instrument|Synth","version":""}],"stage":"module_initialize"}' > "$result"
)";

// Lays out a plug-in folder and the fake host in a temporary directory; the service does not exist
// until a test calls start(). The order of the fields matters: they are destroyed from the last to
// the first, so the dispatcher, the service and the routes go before the store they work on, and
// the directory with the database file goes last.
class SidecarPluginHost : public ::testing::Test {
protected:
    SidecarPluginHost() {
        write_host_test_file(dir_.path() / "host" / "picture.png", kHostPng);
        write_host_test_file(fake_host(), kFakeHost);
        // The script is run as a program, so it needs the execute permission that a newly written
        // file lacks.
        fs::permissions(fake_host(), fs::perms::owner_all);
        // Of the files laid out here two.clap alone is a module to list; the others are bait that
        // a scan has to pass over.
        write_host_test_file(folder() / "two.clap", "module");
        write_host_test_file(folder() / "notes.txt", "not a plug-in");
        write_host_test_file(folder() / ".hidden" / "secret.clap", "module");
        write_host_test_file(dir_.path() / "outside" / "elsewhere.clap", "module");
        fs::create_symlink(dir_.path() / "outside" / "elsewhere.clap", folder() / "link.clap");
    }

    fs::path fake_host() const { return dir_.path() / "host" / "fake-host.sh"; }
    fs::path folder() const { return dir_.path() / "plugins"; }

    PluginHostSettings fake_settings() const {
        PluginHostSettings settings;
        settings.plugin_dirs = {folder()};
        settings.host = fake_host();
        // Runs the host file itself, so these settings can do without a wine loader, a launcher
        // and a display. Tests about wine turn this off.
        settings.direct = true;
        settings.work_dir = dir_.path() / "work";
        // Ample for a script that answers at once. Tests about hanging runs change the limits:
        // down to 400 ms to reach a time-out quickly, or up to 60 s so that a stop and not the
        // time-out must end the run.
        settings.list_timeout = 3s;
        settings.capture_timeout = 3s;
        return settings;
    }

    // May be called again within a test to play a restart: the router, the service and the
    // dispatcher are new, while store_ stays, so the new service knows of earlier scans just what
    // the database kept.
    void start(PluginHostSettings settings) {
        router_ = std::make_unique<Router>();
        // The old routes, which share the service, went with the old router above. Dropping this
        // reference too lets the old service end before a new one works on the same store.
        service_.reset();
        service_ = std::make_shared<PluginLibraryService>(
            store_, PluginCatalogue{}, [] { return std::chrono::steady_clock::now(); }, 100ms,
            std::make_unique<PluginHostRunner>(std::move(settings)), 2);
        register_plugins_routes(*router_, service_, false);
        dispatcher_ = std::make_unique<Dispatcher>(kHostTestToken, *router_);
    }

    std::pair<http::status, json> call(http::verb method, const std::string& target,
                                       const std::string& body = {}) {
        return testing::dispatch_json(*dispatcher_, kHostTestToken, method, target, body);
    }

    /// Polls the job until it is no longer live (the fake host's runs are real processes).
    json finished_job(const std::string& id) {
        // Bounds the wait: a job that never ends is returned as it stands after 20 s, and the
        // caller's check of its status then fails with the job printed instead of the test
        // hanging.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        json job;
        do {
            job = call(http::verb::get, "/plugins/captures/" + id).second;
            if (job["status"] != "running" && job["status"] != "queued") {
                break;
            }
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return job;
    }

    /// Whether the child the fake host left in orphan.pid is gone (or a zombie) within 5 s.
    bool orphan_ends() const {
        return testing::named_process_ends(dir_.path() / "host" / "orphan.pid", 5s);
    }

    testing::TempDir dir_;
    Store store_{dir_.path() / "db.sqlite3", plugins_migrations()};
    WsRegistry streams_;
    std::unique_ptr<Router> router_;
    std::shared_ptr<PluginLibraryService> service_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

// Three outcomes are told apart: a readable result keeps the host's own status, code and stage; a
// file that is no complete result of schema 1 gives "unreadable_result"; a missing file gives
// "no_result". In the last two the stage stays empty, and a width that the file does not give
// reads as 0.
TEST(SidecarPluginHostResult, ReadsTheResultFileOfEveryKindOfRun) {
    const struct {
        const char* name;
        std::optional<std::string> content; // nothing: no file at all
        bool ok;
        std::string code;
        std::string stage;
        std::size_t classes;
        int width;
    } cases[] = {
        {"listing",
         R"({"schema":1,"status":"ok","classes":[{"classId":"a","name":"A","vendor":"",)"
         R"("category":"","version":""},{"classId":"b","name":"B","vendor":"V",)"
         R"("category":"Fx","version":"1"}],"stage":"factory","metrics":{}})",
         true, "", "factory", 2, 0},
        {"capture",
         R"({"schema":1,"status":"ok","classes":[],"width":320,"height":240,)"
         R"("method":"private-desktop-printwindow","stage":"encode","metrics":{}})",
         true, "", "encode", 0, 320},
        {"failure",
         R"({"schema":1,"status":"error","code":"capture_empty","diagnostic":"",)"
         R"("stage":"render","metrics":{}})",
         false, "capture_empty", "render", 0, 0},
        {"placeholder", R"({"schema":1,"status":"error","code":"process_exited","stage":"render"})",
         false, "process_exited", "render", 0, 0},
        {"host error", R"({"schema":1,"status":"error","code":"host_error","stage":"startup"})",
         false, "host_error", "startup", 0, 0},
        {"empty file", "", false, "unreadable_result", "", 0, 0},
        {"cut short", R"({"schema":1,"status":"ok","classes":[{"classId":)", false,
         "unreadable_result", "", 0, 0},
        {"other schema", R"({"schema":2,"status":"ok","classes":[]})", false, "unreadable_result",
         "", 0, 0},
        {"class without id", R"({"schema":1,"status":"ok","classes":[{"name":"A"}]})", false,
         "unreadable_result", "", 0, 0},
        {"no file", std::nullopt, false, "no_result", "", 0, 0},
    };
    testing::TempDir dir;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The case's name becomes the file's name, so names must differ: a repeated one would let
        // a case without content find the file of an earlier case.
        const auto file = dir.path() / (std::string(each.name) + ".json");
        // An empty string still makes a file of no bytes, which must read as "unreadable_result";
        // a missing value makes no file, which must read as "no_result".
        if (each.content) {
            write_host_test_file(file, *each.content);
        }
        const auto result = read_host_result(file);
        EXPECT_EQ(result.ok, each.ok);
        EXPECT_EQ(result.code, each.code);
        EXPECT_EQ(result.stage, each.stage);
        EXPECT_EQ(result.classes.size(), each.classes);
        EXPECT_EQ(result.width, each.width);
    }
    write_host_test_file(
        dir.path() / "quoted.json",
        R"({"schema":1,"status":"ok","classes":[{"classId":"q","name":"a\"b\\c\u0009",)"
        R"("vendor":"Caf\u00e9","category":"Fx|Delay","version":"2.0"}]})");
    const auto quoted = read_host_result(dir.path() / "quoted.json");
    ASSERT_EQ(quoted.classes.size(), 1u);
    EXPECT_EQ(quoted.classes[0].name, "a\"b\\c\t");
    EXPECT_EQ(quoted.classes[0].vendor, "Caf\xC3\xA9");
    EXPECT_EQ(quoted.classes[0].version, "2.0");
}

// The sentence depends on the result and on how the process ended. The same at_render result gives
// three sentences: a time-out, exit code 124 as the watchdog's, and any other exit code, here 1,
// as an end before the result was written. A code the host reported itself, such as
// "capture_empty", is quoted without the exit code, and with no result the exit code or the signal
// is all there is to tell.
TEST(SidecarPluginHostResult, WordsHowARunEnded) {
    HostResult at_render;
    at_render.code = "process_exited";
    at_render.stage = "render";
    HostResult empty;
    empty.code = "capture_empty";
    empty.stage = "render";
    HostResult none;
    none.code = "no_result";
    const struct {
        HostResult result;
        ProcessEnd end;
        std::string expected;
    } cases[] = {
        {at_render,
         {ProcessEnd::Kind::timed_out, 0},
         "The plug-in host did not finish in time during \"render\" and was stopped."},
        {at_render,
         {ProcessEnd::Kind::exited, 124},
         "The plug-in host's watchdog ended the run during \"render\"."},
        {at_render,
         {ProcessEnd::Kind::exited, 1},
         "The plug-in host ended during \"render\" before it wrote its result (exit code 1)."},
        {empty,
         {ProcessEnd::Kind::exited, 1},
         "The plug-in host failed during \"render\": capture_empty."},
        {none,
         {ProcessEnd::Kind::exited, 2},
         "The plug-in host left no readable result (exit code 2)."},
        {none, {ProcessEnd::Kind::signalled, 9}, "The plug-in host ended abruptly (signal 9)."},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(describe_host_failure(each.result, each.end), each.expected);
    }
}

// Starts from settings that lack nothing and spoils one of them at a time, so each reason can come
// from that one change alone.
TEST_F(SidecarPluginHost, SaysWhyTheHostCannotRun) {
    const auto with = [&](auto change) {
        auto settings = fake_settings();
        // The loader, the launcher and the display matter for runs through wine, so the direct
        // mode of fake_settings() has to be off here.
        settings.direct = false;
        settings.wine_loader = fake_host(); // an executable file stands in for wine
        settings.launcher = fake_host();
        settings.display = ":99";
        change(settings);
        // An empty string stands for "no reason", that is, the host can run.
        return PluginHostRunner(std::move(settings)).unavailable_reason().value_or("");
    };
    // The baseline: without it, the reasons below could stem from a fault in the shared settings.
    EXPECT_EQ(with([](PluginHostSettings&) {}), "");
    EXPECT_EQ(with([](PluginHostSettings& s) { s.plugin_dirs.clear(); }),
              "No plug-in folders are configured (QUILLARBY_PLUGIN_DIRS).");
    EXPECT_EQ(with([](PluginHostSettings& s) { s.host.clear(); }),
              "No plug-in host is configured (QUILLARBY_PLUGIN_HOST).");
    EXPECT_EQ(with([&](PluginHostSettings& s) { s.host = dir_.path() / "missing.exe"; }),
              "The plug-in host was not found at " + (dir_.path() / "missing.exe").string() + ".");
    EXPECT_EQ(with([](PluginHostSettings& s) { s.wine_loader = "/nonexistent/wine64"; }),
              "Wine is not installed (no /nonexistent/wine64): the plug-in host is a Windows "
              "program.");
    EXPECT_EQ(with([&](PluginHostSettings& s) { s.launcher = dir_.path() / "none.exe"; }),
              "The capture launcher was not found at " + (dir_.path() / "none.exe").string() + ".");
    EXPECT_EQ(with([](PluginHostSettings& s) { s.display.clear(); }),
              "No X display (DISPLAY) for wine to open plug-in editors on.");
}

// Follows one library through a scan, a capture job and a single recapture. The order counts: the
// captures name ids that the scan listed, and the recapture's picture is number 2 because the job
// made the first.
TEST_F(SidecarPluginHost, ScansTheFoldersWithTheHostAndCapturesTheListedPlugins) {
    // Lies in a subfolder, so the scan must go down into folders, and fails to load, so the scan
    // must go on after a failure.
    write_host_test_file(folder() / "sub" / "broken.dll", "module");
    // Unlike link.clap, this link stays inside the plug-in folder, but it leads to a module that
    // is found under its own name as well.
    fs::create_symlink(folder() / "two.clap", folder() / "sub" / "alias.clap");
    start(fake_settings());

    const auto [status, scanned] = call(http::verb::post, "/plugins/scan");
    ASSERT_EQ(status, http::status::ok) << scanned.dump();
    EXPECT_EQ(scanned["scan"]["status"], "completed");
    // The two are two.clap and sub/broken.dll: a module counts even when its listing fails.
    EXPECT_EQ(scanned["scan"]["modules"], 2)
        << "the link out of the folder, the link to a module listed already, the hidden folder "
           "and the text file are no modules";
    ASSERT_EQ(scanned["scan"]["failures"].size(), 1u);
    EXPECT_EQ(scanned["scan"]["failures"][0],
              (folder() / "sub" / "broken.dll").string() +
                  ": The plug-in host failed during \"module_load\": load_failed.");
    ASSERT_EQ(scanned["plugins"].size(), 2u);
    const auto& tape = scanned["plugins"][0];
    // Built from the format, the module's file and the class id the host gave: "clap", "two.clap"
    // and "one".
    EXPECT_EQ(tape["id"], "clap:two.clap#one");
    EXPECT_EQ(tape["name"], "Tape \"One\"");
    EXPECT_EQ(tape["creator"], "Fake Audio");
    EXPECT_EQ(tape["format"], "CLAP");
    // The host's "Fx|Delay" is split: the last part is the category, and "Fx" makes the function
    // "effect". For the second plug-in "Instrument|Synth" gives "instrument".
    EXPECT_EQ(tape["category"], "Delay");
    EXPECT_EQ(tape["function"], "effect");
    EXPECT_EQ(tape["binaryFingerprint"]["fileVersion"], "1.2.0");
    EXPECT_EQ(scanned["plugins"][1]["function"], "instrument");
    // A scan lists without taking pictures; the image appears after the captures below.
    EXPECT_FALSE(tape.contains("image"));

    const auto [started, job] =
        call(http::verb::post, "/plugins/captures",
             R"({"pluginIds":["clap:two.clap#one","clap:two.clap#nopicture"]})");
    ASSERT_EQ(started, http::status::ok) << job.dump();
    // The answer to the request is the job's record, which may still be queued or running, so the
    // outcome has to be polled for.
    const auto done = finished_job(job["id"]);
    EXPECT_EQ(done["status"], "completed") << done.dump();
    // Counts the items dealt with, not the pictures made: one ready and one failed give 2, and the
    // job as a whole is still "completed".
    EXPECT_EQ(done["completed"], 2);
    ASSERT_EQ(done["items"].size(), 2u);
    // Matches the items by id, so the test does not depend on their order in the job.
    for (const auto& item : done["items"]) {
        if (item["pluginId"] == "clap:two.clap#one") {
            EXPECT_EQ(item["status"], "ready");
        } else {
            EXPECT_EQ(item["status"], "failed");
            EXPECT_EQ(item["error"], "The plug-in host failed during \"render\": capture_empty.");
        }
    }
    const auto library = call(http::verb::get, "/plugins").second;
    EXPECT_EQ(library["plugins"][0]["image"]["source"], "capture");
    // The fake host's result and the header of its picture agree on 320 × 240.
    EXPECT_EQ(library["plugins"][0]["image"]["width"], 320);
    EXPECT_EQ(library["plugins"][0]["image"]["height"], 240);
    EXPECT_EQ(library["plugins"][1]["captureStatus"], "failed");
    const auto picture = service_->picture("clap:two.clap#one");
    ASSERT_TRUE(picture.has_value());
    // The picture must come back byte for byte as the host wrote it.
    EXPECT_EQ(picture->bytes, kHostPng);
    EXPECT_EQ(picture->media_type, "image/png");

    // A recapture runs the host at once.
    const auto [recaptured, record] =
        call(http::verb::post, "/plugins/clap%3Atwo.clap%23one/capture");
    EXPECT_EQ(recaptured, http::status::ok) << record.dump();
    // The id stands percent-encoded in the path, %3A for the colon and %23 for the number sign,
    // which would otherwise begin a URL's fragment. The 2 in the query changes with the new
    // picture, so the address of the old one is not used again.
    EXPECT_EQ(record["image"]["url"], "/plugins/clap%3Atwo.clap%23one/image?v=2");
    // A job notes a failed run in its item and still answers ok; a single capture has no item to
    // note it in, so the failure becomes the status of the answer.
    EXPECT_EQ(call(http::verb::post, "/plugins/clap%3Atwo.clap%23nopicture/capture").first,
              http::status::bad_gateway);
}

/// Lines of a file the fake host writes (0 when it has none).
std::size_t lines_in(const fs::path& file) {
    std::ifstream in(file);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        ++count;
    }
    return count;
}

/// Waits up to 10 s for the fake host to write `file`.
bool appears(const fs::path& file) {
    // Gives up with false instead of waiting for ever, so the caller can assert on it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Holds a scan open with held.clap, which waits for the file "release", and looks at two things
// meanwhile: that four scan requests share one listing, and that none of them keeps a request
// thread busy.
TEST_F(SidecarPluginHost, ScansAskedAtOnceJoinOneListingWhileTheRequestThreadsServeOthers) {
    write_host_test_file(folder() / "held.clap", "module");
    start(fake_settings());
    // Added before the server listens, so no request thread can be reading the routes while they
    // change.
    router_->add(http::verb::get, "/health", [](const Request&) {
        return json_response({{"ok", true}});
    });
    // Served as the sidecar serves: four request threads.
    boost::asio::io_context io;
    Server server(io, *dispatcher_, streams_);
    const auto port = server.listen();
    std::vector<std::jthread> request_threads;
    // As many threads as scan requests: if each waiting scan held its thread, none would be left
    // to answer /health.
    for (int i = 0; i < 4; ++i) {
        request_threads.emplace_back([&io] { io.run(); });
    }
    const testing::Headers auth{{"Authorization", std::string("Bearer ") + kHostTestToken}};
    std::vector<std::future<HttpResponse>> scans;
    for (int i = 0; i < 4; ++i) {
        // The async policy gives each request a thread of its own, so the four calls can wait side
        // by side while the test goes on.
        scans.push_back(std::async(std::launch::async, [&] {
            return testing::http_call(port, http::verb::post, "/plugins/scan", auth);
        }));
    }
    // Once "started" exists the listing of held.clap is under way and cannot end by itself, so the
    // /health request is sure to fall within a scan.
    ASSERT_TRUE(appears(dir_.path() / "host" / "started"));
    const auto asked = std::chrono::steady_clock::now();
    auto health = std::async(std::launch::async, [&] {
        return testing::http_call(port, http::verb::get, "/health", auth);
    });
    const bool answered_while_scanning = health.wait_for(10s) == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - asked;
    // Asks each scan without waiting. This has to be read before "release" is written, since the
    // scans may finish at any moment after that.
    const bool scans_still_held = std::all_of(scans.begin(), scans.end(), [](auto& scan) {
        return scan.wait_for(0s) != std::future_status::ready;
    });
    // Ends the script's waiting loop. The held time counts towards the listing's 3 s limit from
    // fake_settings(), so nothing slow belongs between the start of the scans and this line.
    write_host_test_file(dir_.path() / "host" / "release", "");
    EXPECT_TRUE(answered_while_scanning) << "/health waited for the scans";
    EXPECT_TRUE(scans_still_held);
    std::cout << "/health answered in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
              << " ms while four scans ran" << std::endl;
    EXPECT_EQ(health.get().result_int(), 200);
    std::vector<json> answers;
    for (auto& scan : scans) {
        const auto answer = scan.get();
        ASSERT_EQ(answer.result_int(), 200) << answer.body();
        answers.push_back(json::parse(answer.body()));
    }
    // Two modules, two.clap and held.clap, with two classes each.
    EXPECT_EQ(answers[0]["plugins"].size(), 4u) << answers[0].dump();
    for (const auto& answer : answers) {
        EXPECT_EQ(answer, answers[0]);
    }
    // The script adds one line here for each listing of held.clap, so four separate scans would
    // leave four.
    EXPECT_EQ(lines_in(dir_.path() / "host" / "started"), 1u) << "each scan listed again";
    // One line for each module of the one shared scan; four scans of two modules would have left
    // 8.
    EXPECT_EQ(lines_in(dir_.path() / "host" / "listings"), 2u);
    server.stop();
    // Makes io.run() return in the four threads; the jthreads join when they go out of scope,
    // which would otherwise wait on a loop that still runs.
    io.stop();
}

// The first scan completes and fills the database; the second is held by a module added later and
// cut short. The stopped scan must neither answer as if complete nor replace the list of the
// first.
TEST_F(SidecarPluginHost, AStopEndsAScanAtOnceAndKeepsThePluginsListedBefore) {
    start(fake_settings());
    ASSERT_EQ(call(http::verb::post, "/plugins/scan").second["plugins"].size(), 2u);
    write_host_test_file(folder() / "held.clap", "module");
    // Asked of the service directly: call() returns with the finished scan, which would leave the
    // test no moment to stop the host.
    auto scan = service_->start_or_join_scan();
    ASSERT_TRUE(appears(dir_.path() / "host" / "started"));
    service_->stop_host();
    ASSERT_EQ(scan.wait_for(10s), std::future_status::ready) << "the stop waited for the scan";
    try {
        // The exception is the real proof of the stop. A listing that merely ran into its 3 s
        // time-out would also end within the wait above, but such a scan answers normally, with
        // the module among its failures.
        scan.get();
        ADD_FAILURE() << "a scan cut short answered as complete";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), http::status::service_unavailable);
    }
    // The next start lists what the last complete scan found.
    start(fake_settings());
    EXPECT_EQ(call(http::verb::get, "/plugins").second["plugins"].size(), 2u);
}

TEST_F(SidecarPluginHost, KillsAHostThatOutlivesItsTimeOutWithEverythingItStarted) {
    write_host_test_file(folder() / "hangs.vst3", "module");
    auto settings = fake_settings();
    // Far below the script's 60 s sleep, yet two.clap must answer within the same limit, because
    // its plug-ins are expected below.
    settings.list_timeout = 400ms;
    start(std::move(settings));

    const auto scanned = call(http::verb::post, "/plugins/scan").second;
    ASSERT_EQ(scanned["scan"]["failures"].size(), 1u) << scanned.dump();
    // Names no stage, as the killed host wrote no result file to take one from.
    EXPECT_EQ(scanned["scan"]["failures"][0],
              (folder() / "hangs.vst3").string() +
                  ": The plug-in host did not finish in time and was stopped.");
    EXPECT_EQ(scanned["plugins"].size(), 2u) << "the other module is listed all the same";
    // The script put a second sleep in the background, which killing the script alone would leave
    // running. It sleeps for 60 s, so it cannot have ended by itself within the 5 s allowed.
    EXPECT_TRUE(orphan_ends()) << "the host's own child still runs";
}

TEST_F(SidecarPluginHost, StoppingTheStandInKillsTheCapturesItRuns) {
    auto settings = fake_settings();
    // Long enough that the time-out cannot be what ends the run: only the stop can do so within
    // the 10 s checked below.
    settings.capture_timeout = 60s;
    start(std::move(settings));
    ASSERT_EQ(call(http::verb::post, "/plugins/scan").second["plugins"].size(), 2u);
    // Affects captures alone; the script goes on answering listings while this file exists.
    write_host_test_file(dir_.path() / "host" / "hang-captures", "");
    ASSERT_EQ(
        call(http::verb::post, "/plugins/captures", R"({"pluginIds":["clap:two.clap#one"]})").first,
        http::status::ok);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The script writes orphan.pid just before it hangs, so the file shows that a capture is
    // running when the stop begins.
    while (!fs::exists(dir_.path() / "host" / "orphan.pid") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    const auto stopping = std::chrono::steady_clock::now();
    // Takes the chain apart from its user end: the dispatcher works on the router, and once the
    // router's routes are gone, resetting service_ lets go of the last reference held here and
    // ends the service with its running capture.
    dispatcher_.reset();
    router_.reset(); // the routes hold the service
    service_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 10s) << "the stop waited for the run";
    EXPECT_TRUE(orphan_ends()) << "the capture's processes outlived the stand-in";
}

// Scans once with a host that works, then restarts with one that cannot run. The stored list must
// stay, and the scan, the capture job and the single capture must each report the same cause in
// their own form.
TEST_F(SidecarPluginHost, WithoutWineAScanKeepsTheListAndCapturesSayWhy) {
    start(fake_settings());
    ASSERT_EQ(call(http::verb::post, "/plugins/scan").second["plugins"].size(), 2u);

    // The next start of the stand-in finds no wine: the listed plug-ins stay from the database.
    auto no_wine = fake_settings();
    // Without this the loader would not matter, as the fake host would be run directly.
    no_wine.direct = false;
    no_wine.wine_loader = "/nonexistent/wine64";
    start(std::move(no_wine));
    const auto library = call(http::verb::get, "/plugins").second;
    ASSERT_EQ(library["plugins"].size(), 2u);
    EXPECT_EQ(library["plugins"][0]["id"], "clap:two.clap#one");

    const auto reason =
        "Wine is not installed (no /nonexistent/wine64): the plug-in host is a Windows program.";
    const auto scanned = call(http::verb::post, "/plugins/scan").second;
    // Compares the whole object: an unavailable scan carries its status and reason and no counts
    // of modules or failures.
    EXPECT_EQ(scanned["scan"], json({{"status", "unavailable"}, {"reason", reason}}));
    EXPECT_EQ(scanned["plugins"].size(), 2u);

    const auto job =
        call(http::verb::post, "/plugins/captures", R"({"pluginIds":["clap:two.clap#one"]})")
            .second;
    // Already failed in the first answer, so there is nothing to poll for. The item is "skipped"
    // and not "failed", since no run was tried for it.
    EXPECT_EQ(job["status"], "failed");
    EXPECT_EQ(job["error"], reason);
    EXPECT_EQ(job["items"][0]["status"], "skipped");
    EXPECT_EQ(job["items"][0]["reason"], reason);
    const auto [status, refused] = call(http::verb::post, "/plugins/clap%3Atwo.clap%23one/capture");
    // Differs from the bad_gateway of a capture that ran and failed: here the host could not be
    // started at all.
    EXPECT_EQ(status, http::status::service_unavailable);
    EXPECT_EQ(refused["error"]["code"], "plugin_host_unavailable");
}

// The same lack of wine over an empty database: the list must be an empty array, not null or
// absent.
TEST_F(SidecarPluginHost, AFreshStandInWithoutWineScansNothingAndSaysWhy) {
    auto no_wine = fake_settings();
    no_wine.direct = false;
    no_wine.wine_loader = "/nonexistent/wine64";
    start(std::move(no_wine));
    const auto scanned = call(http::verb::post, "/plugins/scan").second;
    EXPECT_EQ(scanned["plugins"], json::array());
    EXPECT_EQ(scanned["scan"]["status"], "unavailable");
    EXPECT_NE(scanned["scan"]["reason"].get<std::string>().find("Wine is not installed"),
              std::string::npos);
}

// A stand-in for the wine loader: writes each run's arguments and the display it was given.
constexpr const char* kFakeWine = R"(#!/bin/sh
echo "$* display=${DISPLAY-none}" >> "$(dirname "$0")/runs.log"
exit 1
)";

// Each case scans twice with one runner and reads from the fake loader's log what was run. A
// prefix that is missing or out of date must bring one wineboot run without a display; a current
// one, or one with updates turned off, must bring none. The host runs keep their display in every
// case.
TEST_F(SidecarPluginHost, PreparesTheWinePrefixOnceAndWithoutADisplayWhenItIsNotCurrent) {
    // The stand-in runs on a display; wine would show its "configuration is being updated"
    // window there when it makes or updates the prefix on a host run.
    struct DisplayOfTheTest {
        // Sets a display in the test's own environment, which child processes inherit. On a
        // machine without one, "display=none" in the log would prove nothing; with :77 set, it
        // shows that the runner took the variable away.
        DisplayOfTheTest() {
            if (const char* display = std::getenv("DISPLAY")) {
                // Copied into a string, because the setenv below may invalidate the pointer that
                // getenv returned.
                kept = display;
            }
            setenv("DISPLAY", ":77", 1);
        }
        // Puts the variable back however the test ends, an early return from a failed ASSERT
        // included, and removes it again if it was not set before.
        ~DisplayOfTheTest() {
            if (kept) {
                setenv("DISPLAY", kept->c_str(), 1);
            } else {
                unsetenv("DISPLAY");
            }
        }
        std::optional<std::string> kept;
    } display;
    const auto inf = dir_.path() / "wine" / "share" / "wine" / "wine.inf";
    write_host_test_file(inf, "[version]");
    struct stat inf_stat {};
    ASSERT_EQ(::stat(inf.c_str(), &inf_stat), 0);
    // Wine stamps a prefix with the modification time of its wine.inf, in seconds, so this value
    // marks a prefix as up to date. The file was written a moment ago, so the fixed stamp in the
    // cases below cannot equal it.
    const auto current = std::to_string(inf_stat.st_mtime);
    const auto loader = dir_.path() / "wine" / "lib" / "wine" / "wine64";
    write_host_test_file(loader, kFakeWine);
    fs::permissions(loader, fs::perms::owner_all);

    struct Case {
        const char* name;
        /// The prefix's .update-timestamp; none: no prefix at all.
        std::optional<std::string> stamp;
        // Whether wineboot must run before the host does.
        bool prepared;
    };
    const Case cases[] = {
        {"no prefix yet", std::nullopt, true},
        {"made by an older wine", "1600000000", true},
        {"made by this wine", current, false},
        {"updates turned off", "disable", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one loader, which appends to its log, so the lines of the case before
        // must go.
        fs::remove(loader.parent_path() / "runs.log");
        const auto prefix = dir_.path() / "prefixes" / c.name;
        // Without a stamp nothing is written, so the prefix folder does not exist when the runner
        // starts.
        if (c.stamp) {
            write_host_test_file(prefix / "system.reg", "WINE REGISTRY");
            write_host_test_file(prefix / ".update-timestamp", *c.stamp + "\n");
        }
        auto settings = fake_settings();
        settings.direct = false;
        settings.wine_loader = loader; // its installation's share/wine/wine.inf is found
        settings.launcher = fake_host();
        settings.wine_prefix = prefix;
        settings.display = ":77";
        PluginHostRunner runner(std::move(settings));
        runner.scan();
        // The fake loader exits with 1 and leaves the prefix as it was, so the stamp is as old as
        // before. That wineboot still does not run again shows that the runner remembers having
        // tried.
        runner.scan();

        std::ifstream log(loader.parent_path() / "runs.log");
        std::vector<std::string> wineboot, host;
        for (std::string line; std::getline(log, line);) {
            (line.starts_with("wineboot") ? wineboot : host).push_back(line);
        }
        if (c.prepared) {
            // The script prints "none" when DISPLAY is unset, while an empty value would print as
            // nothing; the variable must therefore be removed, not emptied.
            EXPECT_EQ(wineboot, std::vector<std::string>{"wineboot -u display=none"});
        } else {
            EXPECT_TRUE(wineboot.empty()) << wineboot.front();
        }
        // One module, two.clap, in two scans: the host run follows in each, even though the
        // preparation exited with an error.
        ASSERT_EQ(host.size(), 2U);
        for (const auto& run : host) {
            EXPECT_TRUE(run.ends_with(" display=:77")) << run;
        }
    }
}

} // namespace
} // namespace quillarby::sidecar
