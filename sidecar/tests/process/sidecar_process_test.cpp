// Starts the real quillarby-sidecar as a child process, as the desktop program does, and talks to
// it over HTTP and WebSocket.

#include "child_process.h"
#include "http_client.h"
#include "security/token.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace quillarby::sidecar::testing {
namespace {

using namespace std::chrono_literals;

/// Generous limits: only a hung or crashed sidecar reaches them.
constexpr auto kStartTimeout = 30s;
// Upper bound for children that should end by themselves or after one signal. The plugin scan test
// uses a tighter limit of its own, because there the speed of the stop is what is tested.
constexpr auto kExitTimeout = 30s;

// Both token forms carry at least 128 bits: 22 base64url characters of 6 bits give 132, and 32 hex
// digits of 4 bits give 128. The pattern is used with regex_match, so any extra text on the line
// makes it fail.
const std::regex
    kReadyLine("^VX_SIDECAR_READY port=([0-9]+) token=([A-Za-z0-9_-]{22,}|[0-9a-f]{32,})$");

// Settings for one Sidecar, meant for designated initializers such as {.args = {...}, .app_dir =
// folder}. A Launch that names no app_dir gets a new TempDir of its own. Putting one shared
// pointer into several launches lets a later run find what an earlier one saved.
struct Launch {
    // Switches placed after the program path on the command line.
    std::vector<std::string> args;
    // Entries of the form NAME=value, passed on after the app folder's own entry.
    std::vector<std::string> env;
    /// Shared between runs that keep one data folder.
    std::shared_ptr<TempDir> app_dir = std::make_shared<TempDir>();
};

// One sidecar child and what its ready line told about it. The constructor returns as soon as that
// line has arrived and does not look at any library. There is no stop in a destructor here, so a
// test that cares how the process ends sends the signal and checks the exit itself.
class Sidecar {
public:
    // Blocks until the child prints its first line, and throws when none comes within
    // kStartTimeout. With no argument the sidecar runs on a fresh data folder without switches.
    explicit Sidecar(Launch launch = {})
        : app_dir_(std::move(launch.app_dir)),
          process_(concat({QUILLARBY_SIDECAR_EXE}, launch.args),
                   environment_with(
                       concat({"QUILLARBY_APP_DIR=" + app_dir_->path().string()}, launch.env),
                       {"QUILLARBY_HOST_PID"})) {
        auto line = process_.read_line(kStartTimeout);
        if (!line) {
            throw std::runtime_error("the sidecar printed no ready line");
        }
        // Stored before it is matched, so that a test can show the text of a malformed line. The
        // match results point into this string, which is why it has to be a member and not a
        // temporary.
        ready_line_ = *line;
        std::smatch match;
        // A line of the wrong form does not throw: the port stays 0 and the token empty. The first
        // test relies on this to report the bad line with its own assertion.
        if (std::regex_match(ready_line_, match, kReadyLine)) {
            port_ = static_cast<std::uint16_t>(std::stoul(match[1]));
            token_ = match[2];
        }
    }

    const std::string& ready_line() const { return ready_line_; }
    std::uint16_t port() const { return port_; }
    const std::string& token() const { return token_; }
    std::string bearer() const { return "Bearer " + token_; }
    ChildProcess& process() { return process_; }
    // The sidecar keeps its files in this subfolder of the app folder; the tests look here for the
    // database and its write-ahead log.
    std::filesystem::path data_dir() const { return app_dir_->path() / "sidecar"; }

private:
    // Appends b to a copy of a. The order matters for the command line, where the program path has
    // to stay in front of the switches.
    static std::vector<std::string> concat(std::vector<std::string> a,
                                           const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Declared before process_, because the child's environment is built from this folder's path.
    // Members are destroyed in reverse, so the process object also goes before this hold on the
    // folder is released.
    std::shared_ptr<TempDir> app_dir_;
    ChildProcess process_;
    std::string ready_line_;
    std::uint16_t port_ = 0;
    std::string token_;
};

// Throws when the body is not JSON, which GoogleTest reports as a failure of the running test.
nlohmann::json json_of(const HttpResponse& response) {
    return nlohmann::json::parse(response.body());
}

// Expects the process to end with exit code 0 within kExitTimeout; the caller has to have given it
// a reason to stop. The assertions go in steps because the status may be read only if there is
// one, and an exit code exists only if no signal ended the process. A failed assertion leaves this
// function, not the calling test.
void expect_clean_exit(ChildProcess& process) {
    const auto status = process.wait(kExitTimeout);
    ASSERT_TRUE(status) << "the sidecar did not exit";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(SidecarProcess, AnnouncesAFreshTokenOnceItListensAndKeepsItsDatabase) {
    Sidecar first;
    ASSERT_TRUE(std::regex_match(first.ready_line(), kReadyLine)) << first.ready_line();
    EXPECT_GT(first.port(), 0);
    // Checked straight after the ready line was read, so the database has to be created before
    // that line is printed.
    EXPECT_TRUE(std::filesystem::is_regular_file(first.data_dir() / "sidecar.sqlite3"));
    // Exactly one line on standard output.
    EXPECT_EQ(first.process().read_line(200ms), std::nullopt);

    // Started while the first one still runs. Both listen at the same time, so equal ports would
    // mean that one of them announced a port it does not hold.
    Sidecar second;
    EXPECT_NE(second.token(), first.token());
    EXPECT_NE(second.port(), first.port());
}

TEST(SidecarProcess, HealthNeedsTheBearerToken) {
    Sidecar sidecar;
    // Each refused value comes close in a different way: no header, a wrong token, the right token
    // with one character too many, and the right token without its scheme. The longer token would
    // pass a check that only compares the beginning.
    const std::pair<std::string, unsigned> cases[] = {
        {"", 401},
        {"Bearer wrong-token", 401},
        {"Bearer " + sidecar.token() + "x", 401},
        {sidecar.token(), 401},
        {sidecar.bearer(), 200},
    };
    for (const auto& [authorization, status] : cases) {
        Headers headers;
        // The empty case sends no Authorization header at all, not one with an empty value.
        if (!authorization.empty()) {
            headers.emplace_back("Authorization", authorization);
        }
        const auto response = http_call(sidecar.port(), http::verb::get, "/health", headers);
        EXPECT_EQ(response.result_int(), status) << authorization;
        EXPECT_EQ(response[http::field::content_type], "application/json");
        if (status == 200) {
            // Compares whole documents, so an added or missing field fails while the order of the
            // keys does not matter.
            EXPECT_EQ(json_of(response),
                      nlohmann::json::parse(
                          R"({"ok":true,"bridge":{"ready":false,"status":"unavailable"}})"));
        } else {
            const auto body = json_of(response);
            EXPECT_EQ(body["error"]["code"], "unauthorized");
            EXPECT_TRUE(body["error"]["message"].is_string());
            EXPECT_TRUE(body["error"]["detail"].is_null());
        }
    }
}

TEST(SidecarProcess, AnswersPreflightsAndCorsForThePageOriginOnly) {
    Sidecar sidecar;
    // What a browser asks before a cross-origin POST. A preflight carries no Authorization header,
    // so the sidecar has to answer it without a token.
    const Headers ask = {
        {"Access-Control-Request-Method", "POST"},
        {"Access-Control-Request-Headers", "authorization,x-request-id,content-type"}};
    for (const std::string origin : {"quillarby://localhost", "https://foreign.example"}) {
        const bool allowed = origin == "quillarby://localhost";
        Headers headers = ask;
        headers.emplace_back("Origin", origin);
        const auto preflight =
            http_call(sidecar.port(), http::verb::options, "/sound-library/x", headers);
        // Both origins get the same 204. The refusal lies only in the missing allow headers, which
        // make the browser hold back the real request.
        EXPECT_EQ(preflight.result_int(), 204);
        // Reading a header that is absent gives an empty string, so the comparison with "" expects
        // that no origin was allowed.
        EXPECT_EQ(preflight[http::field::access_control_allow_origin], allowed ? origin : "");
        EXPECT_EQ(preflight[http::field::access_control_allow_headers],
                  allowed ? "Authorization, X-Request-ID, Content-Type" : "");

        // The token decides whether a request is served, the origin only whether a page may read
        // the answer. The foreign origin with a valid token therefore still gets 200, but without
        // the CORS headers.
        const auto real = http_call(
            sidecar.port(), http::verb::get, "/health",
            {{"Origin", origin}, {"Authorization", sidecar.bearer()}, {"X-Request-ID", "req-1"}});
        EXPECT_EQ(real.result_int(), 200);
        EXPECT_EQ(real[http::field::access_control_allow_origin], allowed ? origin : "");
        // The expose header has to be empty exactly when the origin is not allowed.
        EXPECT_EQ(real[http::field::access_control_expose_headers].empty(), !allowed);
        EXPECT_EQ(real["X-Request-ID"], "req-1");
    }
}

TEST(SidecarProcess, SurvivesBadRequests) {
    Sidecar sidecar;
    const auto unknown = http_call(sidecar.port(), http::verb::get, "/no/such/route",
                                   {{"Authorization", sidecar.bearer()}});
    EXPECT_EQ(unknown.result_int(), 404);
    EXPECT_EQ(json_of(unknown)["error"]["code"], "not_found");

    // A body over the limit is refused from its announced length, before it is read.
    const std::string oversized = "POST /health HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                  "Authorization: " +
                                  sidecar.bearer() +
                                  "\r\n"
                                  "Content-Type: application/json\r\n"
                                  "Content-Length: 67108865\r\n\r\n";
    // Only the head is sent, announcing 67108865 bytes, one more than 64 MiB (67108864). A server
    // that waited for the body first would not get to the 413.
    const std::string refused = raw_exchange(sidecar.port(), oversized);
    // rfind with position 0 can match only at the start, so this is a test for the beginning of
    // the text. The same form is used for the status lines further down.
    EXPECT_EQ(refused.rfind("HTTP/1.1 413 ", 0), 0u) << refused;
    EXPECT_NE(refused.find(R"("code":"payload_too_large")"), std::string::npos) << refused;

    // Garbage gets the connection closed without an answer.
    EXPECT_EQ(raw_exchange(sidecar.port(), "\x16\x03\x01garbage\r\n\r\n"), "");
    // A request line without a target or a version.
    EXPECT_EQ(raw_exchange(sidecar.port(), "GET\r\n\r\n"), "");

    // A new connection to the same process shows that neither the refusal nor the garbage took the
    // server down.
    const auto after = http_call(sidecar.port(), http::verb::get, "/health",
                                 {{"Authorization", sidecar.bearer()}});
    EXPECT_EQ(after.result_int(), 200);
}

TEST(SidecarProcess, StreamsCheckTheAuthSubprotocol) {
    // The echo stream used below exists only with this switch.
    Sidecar sidecar({.args = {"--test-streams"}});
    // The pages send the base64url text of the token's UTF-8 bytes (the encoder is checked
    // against the RFC 4648 vectors in the unit tests).
    const std::string good = "quillarby.auth." + base64url_encode(sidecar.token());
    // The right token, but put into the subprotocol as it is; the sidecar has to refuse it and not
    // accept both spellings.
    const std::string unencoded = "quillarby.auth." + sidecar.token();

    // Two messages go out and one reply is awaited. The text that is not JSON must get no reply:
    // if it did, that reply would come first and the comparison with the echoed object would fail.
    const auto accepted = ws_session(sidecar.port(), "/ws/echo", {"quillarby.v1", good},
                                     {"not json", R"({"hello":[1,2]})"}, 1);
    ASSERT_FALSE(accepted.refusal) << accepted.refusal->body();
    // The sidecar selects the plain protocol name, so the entry that holds the token is not
    // repeated in its answer.
    EXPECT_EQ(accepted.selected_protocol, "quillarby.v1");
    ASSERT_EQ(accepted.replies.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(accepted.replies[0]),
              nlohmann::json::parse(R"({"event":"echo","payload":{"hello":[1,2]}})"));

    const std::pair<std::vector<std::string>, unsigned> refused[] = {
        {{"quillarby.v1"}, 401},                           // missing auth
        {{"quillarby.v1", "quillarby.auth.d3Jvbmc"}, 401}, // wrong token
        {{"quillarby.v1", unencoded}, 401},                // token not encoded
        {{}, 401},                                         // no subprotocols at all
    };
    // The refusal arrives as an ordinary HTTP answer in place of the upgrade, with the same error
    // object as other routes.
    for (const auto& [protocols, status] : refused) {
        const auto outcome = ws_session(sidecar.port(), "/ws/echo", protocols);
        ASSERT_TRUE(outcome.refusal) << "accepted without valid auth";
        EXPECT_EQ(outcome.refusal->result_int(), status);
        EXPECT_EQ(json_of(*outcome.refusal)["error"]["code"], "unauthorized");
    }
    // With valid auth an unknown path answers 404, so this result also shows that the token was
    // accepted.
    const auto unknown = ws_session(sidecar.port(), "/ws/nothing", {"quillarby.v1", good});
    ASSERT_TRUE(unknown.refusal);
    EXPECT_EQ(unknown.refusal->result_int(), 404);
}

TEST(SidecarProcess, ServesTheEchoStreamOnlyUnderTheTestSwitch) {
    Sidecar shipped;
    const std::vector<std::string> protocols = {
        "quillarby.v1", "quillarby.auth." + base64url_encode(shipped.token())};
    const auto refused = ws_session(shipped.port(), "/ws/echo", protocols);
    ASSERT_TRUE(refused.refusal) << "the shipped program serves the test stream";
    // The token is valid here, so 404 means that the route is absent, just as for a path that
    // never existed.
    EXPECT_EQ(refused.refusal->result_int(), 404);

    // Started as a bare ChildProcess, because the Sidecar constructor would throw when no ready
    // line comes.
    ChildProcess wrong({QUILLARBY_SIDECAR_EXE, "--no-such-switch"}, environment_with({}));
    const auto status = wrong.wait(kExitTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status));
    // Code 2 tells a wrong command line apart from a clean stop, which ends with 0.
    EXPECT_EQ(WEXITSTATUS(*status), 2);
}

TEST(SidecarProcess, RefusesHostileJsonAndKeepsServing) {
    Sidecar sidecar({.args = {"--test-streams"}});
    // A preferences document with its usual sections, in which one plugin value is nested 60,000
    // arrays deep. The brackets balance and the text is only about 120 kB, so neither the syntax
    // nor the size limit is the reason for the refusal, but the depth.
    const std::string deep_plugins = R"({"api":{},"bridge":{},"audio":{},"pet":{},)"
                                     R"("shortcuts":{"version":1,"overrides":{}},)"
                                     R"("plugins":{"x":)" +
                                     std::string(60'000, '[') + std::string(60'000, ']') + "}}";
    const auto refused = http_call(
        sidecar.port(), http::verb::put, "/settings/preferences",
        {{"Authorization", sidecar.bearer()}, {"Content-Type", "application/json"}}, deep_plugins);
    EXPECT_EQ(refused.result_int(), 422);
    // Body validation answers with a "detail" list, unlike the "error" object of the other
    // refusals.
    EXPECT_EQ(json_of(refused)["detail"][0]["type"], "json_invalid");

    const std::vector<std::string> protocols = {
        "quillarby.v1", "quillarby.auth." + base64url_encode(sidecar.token())};
    const std::string deep_frame = std::string(100'000, '[') + std::string(100'000, ']');
    // 1007 is the WebSocket close code for data that does not fit the message type. The deep frame
    // ends the connection, while in the subprotocol test a short text that is not JSON left it
    // open for the next message.
    EXPECT_EQ(ws_until_closed(sidecar.port(), "/ws/echo", protocols, {deep_frame}).close_code,
              1007u);
    // A parser that recursed once per level could overflow its stack and end the whole process, so
    // the sidecar has to answer once more after both attempts.
    EXPECT_EQ(
        http_call(sidecar.port(), http::verb::get, "/health", {{"Authorization", sidecar.bearer()}})
            .result_int(),
        200);
}

// A preferences document in which only the model and the key vary. The key is a JSON value, not a
// string, so that a null can be passed to ask for the key's deletion.
nlohmann::json preferences_body(const std::string& model, const nlohmann::json& api_key) {
    auto body = nlohmann::json::parse(R"({"api":{},"bridge":{},"plugins":{},"audio":{},"pet":{},
        "shortcuts":{"version":1,"overrides":{}}})");
    body["api"]["model"] = model;
    body["api"]["apiKey"] = api_key;
    return body;
}

// The names in a folder, sorted because directory order is not defined and the callers compare
// whole lists. A folder that cannot be opened, for instance because it does not exist, gives an
// empty list.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each case makes three runs over one data folder: a normal save, a second save killed at a chosen
// step, and a start that has to recover. The model and the key must afterwards both come from the
// same save.
TEST(SidecarProcess, APreferencesSaveCutShortKeepsTheKeyAndTheDocumentTogether) {
    struct Case {
        std::string step;
        nlohmann::json new_key;
        // What the kill leaves in the credentials folder.
        std::vector<std::string> half_done;
        // What the next start shows: the first save's model and key, or the second's.
        bool second_save_stands;
    };
    // In the order files_in returns: the shorter name is a prefix of the longer one and sorts
    // first.
    const std::vector<std::string> key_and_staged = {"Quillarby.api-key",
                                                     "Quillarby.api-key.staged-2"};
    // The commit of the document decides which save stands. Killed before it, with the new key
    // only staged, the first save is shown again. Killed after it, the second save stands,
    // although the staged key is not yet in place or the deleted key's file is still there.
    const Case cases[] = {
        {"key-staged", "sk-second-key-2222", key_and_staged, false},
        {"document-committed", "sk-second-key-2222", key_and_staged, true},
        {"deletion-committed", nullptr, {"Quillarby.api-key"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // New for each case, then shared by its three runs.
        const auto app_dir = std::make_shared<TempDir>();
        const auto put = [](Sidecar& sidecar, const nlohmann::json& body) {
            return http_call(sidecar.port(), http::verb::put, "/settings/preferences",
                             {{"Authorization", sidecar.bearer()}}, body.dump());
        };
        {
            // The first save is made and the process ended in a scope of its own, so that the next
            // run finds a settled state and no other process in the folder.
            Sidecar first({.app_dir = app_dir});
            ASSERT_EQ(put(first, preferences_body("m-first", "sk-first-key-1111")).result_int(),
                      200);
            first.process().signal(SIGTERM);
            expect_clean_exit(first.process());
        }
        const auto credentials = app_dir->path() / "sidecar" / "credentials";
        {
            Sidecar crashing({.args = {"--test-crash-at=" + c.step}, .app_dir = app_dir});
            // The process dies while handling the request, so the client gets an exception instead
            // of an answer.
            EXPECT_ANY_THROW(put(crashing, preferences_body("m-second", c.new_key)));
            const auto status = crashing.process().wait(kExitTimeout);
            // SIGKILL cannot be caught, so no shutdown code had a chance to tidy the folder. Any
            // other ending would mean that the chosen step was not reached.
            ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
        }
        // Has to be read before the next start, which changes these files.
        EXPECT_EQ(files_in(credentials), c.half_done);
        Sidecar after({.app_dir = app_dir});
        const auto view = json_of(http_call(after.port(), http::verb::get, "/settings/preferences",
                                            {{"Authorization", after.bearer()}}));
        const auto& api = view["api"];
        if (c.second_save_stands) {
            EXPECT_EQ(api["model"], "m-second");
            EXPECT_EQ(api["apiKeyConfigured"], !c.new_key.is_null());
            // The mask keeps the last four characters, so "sk-second-key-2222" shows as
            // "********2222". After a deletion there is no key and the mask is empty.
            EXPECT_EQ(api["apiKeyMask"], c.new_key.is_null() ? "" : "********2222");
        } else {
            EXPECT_EQ(api["model"], "m-first");
            EXPECT_EQ(api["apiKeyMask"], "********1111");
        }
        EXPECT_EQ(api["apiKeyDeletionPending"], false);
        // Whatever the crash left half done is finished or discarded.
        const std::vector<std::string> key_only = {"Quillarby.api-key"};
        // One key file remains when a key stands, whichever save it came from; the staged file
        // must be gone in both cases. After the deletion the list is empty.
        EXPECT_EQ(files_in(credentials),
                  c.new_key.is_null() ? std::vector<std::string>{} : key_only);
    }
}

TEST(SidecarProcess, StopsCleanlyOnSigterm) {
    Sidecar sidecar({.args = {"--test-streams"}});
    // Clients still attached: an idle HTTP connection and an open stream.
    const HeldConnection idle(sidecar.port(), "");
    const HeldConnection stream(sidecar.port(),
                                "GET /ws/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Protocol: quillarby.v1, quillarby.auth." +
                                    base64url_encode(sidecar.token()) + "\r\n\r\n");
    // Makes sure that the stream is really open before the signal is sent; otherwise the test
    // could pass with the upgrade still under way.
    ASSERT_EQ(stream.answer_head().rfind("HTTP/1.1 101 ", 0), 0u) << stream.answer_head();
    sidecar.process().signal(SIGTERM);
    expect_clean_exit(sidecar.process());
    // A cleanly closed WAL database leaves no write-ahead log behind.
    EXPECT_TRUE(std::filesystem::exists(sidecar.data_dir() / "sidecar.sqlite3"));
    // SQLite removes this file when the last connection closes properly, so a leftover would show
    // that the process ended without closing its database.
    EXPECT_FALSE(std::filesystem::exists(sidecar.data_dir() / "sidecar.sqlite3-wal"));
}

TEST(SidecarProcess, RefusesToExportAFifoLeavesAnOutsideLinkOutAndStillStopsOnSigterm) {
    TempDir files;
    const auto projects = files.path() / "projects";
    std::filesystem::create_directories(projects);
    // Opening a FIFO to read blocks until somebody opens it to write, which nobody does here. A
    // sidecar that simply opened it would hang.
    ASSERT_EQ(::mkfifo((projects / "pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_directories(projects / "folder.wav");
    // A loud sound outside the folders, reached by a link inside; a quiet sound inside.
    write_sound(files.path() / "private.wav",
                {1, 8000, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](long, int) { return 0.75; }});
    std::filesystem::create_symlink(files.path() / "private.wav", projects / "link.wav");
    // 4000 frames at 8000 Hz last 0.5 s, the outside sound's 2000 frames only 0.25 s. Length and
    // level both differ, so the exported file shows which sound went in.
    write_sound(projects / "quiet.wav",
                {1, 8000, 4000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](long, int) { return 0.25; }});
    // Two small projects with one track each, naming the FIFO and the folder as their media. The
    // streams are temporaries, so the files are complete before the sidecar starts.
    for (const char* media : {"pipe", "folder"}) {
        std::ofstream(projects / (std::string(media) + ".rpp"))
            << "<REAPER_PROJECT\n<TRACK\nFILE " << media << ".wav\n>\n>\n";
    }
    // Two tracks, so that leaving out the link still leaves something to export.
    std::ofstream(projects / "link.rpp")
        << "<REAPER_PROJECT\n<TRACK\nFILE link.wav\n>\n<TRACK\nFILE quiet.wav\n>\n>\n";
    Sidecar sidecar({.env = {"QUILLARBY_PROJECT_LIBRARY_DIRS=" + projects.string()}});
    // The resolved path, in case the temporary folder is itself reached through a link. It throws
    // when the project file does not exist.
    const auto project = [&](const char* name) {
        return std::filesystem::canonical(projects / (std::string(name) + ".rpp")).string();
    };
    const auto post = [&](const char* target, const nlohmann::json& body) {
        return http_call(
            sidecar.port(), http::verb::post, target,
            {{"Authorization", sidecar.bearer()}, {"Content-Type", "application/json"}},
            body.dump());
    };
    const auto do_export = [&](const char* name) {
        return post("/project-library/projects/preview/export",
                    {{"path", project(name)}, {"boundsMode", "time_sel"}});
    };
    for (const char* refused : {"pipe", "folder"}) {
        SCOPED_TRACE(refused);
        const auto answer = do_export(refused);
        EXPECT_EQ(answer.result_int(), 415) << answer.body();
        EXPECT_EQ(json_of(answer)["error"]["code"], "unsupported_audio");
    }
    // The FIFO's project is not left busy.
    EXPECT_EQ(do_export("pipe").result_int(), 415);

    // The link leading out is left out unread; the export goes on with the quiet sound.
    const auto link = do_export("link");
    // This answer only says that the export has started; the loop below waits for its result.
    ASSERT_EQ(link.result_int(), 200) << link.body();
    nlohmann::json record;
    // Up to 1000 tries with pauses of 10 ms, so at least 10 s in all. Any status other than
    // "Exporting" ends the wait, and a failed export is then reported at once with its record.
    for (int tries = 0; tries < 1000; ++tries) {
        record = json_of(http_call(sidecar.port(), http::verb::get,
                                   "/project-library/projects/detail?path=" + project("link"),
                                   {{"Authorization", sidecar.bearer()}}))["project"];
        if (record["preview_status"] != "Exporting") {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(record["preview_status"], "Ready") << record.dump();
    const auto samples = read_sound_samples(record["preview_audio_path"].get<std::string>());
    ASSERT_EQ(samples.size(), 4000U); // the quiet sound's length, not the loud one's
    // The tolerance covers rounding to the file's sample format. Had the loud sound been mixed in,
    // the first samples would be far from 0.25.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(),
                            [](float sample) { return std::abs(sample - 0.25F) < 0.001F; }));

    // Playing the link or drawing its waveform is still refused as outside the folders.
    const auto waveform =
        post("/project-library/projects/waveform", {{"path", (projects / "link.wav").string()}});
    // The link lies inside the folder, so the refusal has to come from where it leads and not from
    // its own path.
    EXPECT_EQ(waveform.result_int(), 403) << waveform.body();
    const auto play =
        post("/audio-preview/play",
             {{"owner", "projects"}, {"commandId", 1}, {"path", (projects / "link.wav").string()}});
    EXPECT_EQ(play.result_int(), 403) << play.body();

    // A thread still stuck on the FIFO would keep the process from ending in time.
    sidecar.process().signal(SIGTERM);
    expect_clean_exit(sidecar.process());
}

/// Threads of a running process.
std::size_t thread_count(pid_t pid) {
    // Linux lists one entry per thread in this folder. The count is a snapshot and may change
    // straight afterwards.
    const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(tasks),
                                                  std::filesystem::directory_iterator()));
}

TEST(SidecarProcess, ServesManyChatSocketsOnAFewThreadsAndRefusesOneTooMany) {
    Sidecar sidecar;
    const std::string upgrade = "GET /ws/chat HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Protocol: quillarby.v1, quillarby.auth." +
                                base64url_encode(sidecar.token()) + "\r\n\r\n";
    // Taken before the first socket opens, as the base for the comparison below.
    const std::size_t before = thread_count(sidecar.process().pid());
    constexpr std::size_t kChatSockets = 256; // the sidecar's bound
    // Holding the connections through pointers keeps each object in place while the vector grows.
    // Removing an entry closes its connection.
    std::vector<std::unique_ptr<HeldConnection>> sockets;
    for (std::size_t i = 0; i < kChatSockets; ++i) {
        sockets.push_back(std::make_unique<HeldConnection>(sidecar.port(), upgrade));
        // Waiting for each handshake before opening the next makes sure that all 256 places are
        // really taken when the threads are counted.
        ASSERT_EQ(sockets.back()->answer_head().rfind("HTTP/1.1 101 ", 0), 0u)
            << i << ": " << sockets.back()->answer_head();
    }
    // Every socket is open (each got its handshake), and the thread count did not follow them.
    const std::size_t during = thread_count(sidecar.process().pid());
    // Leaves room for a few helper threads. One thread per socket would add 256 and fail clearly.
    EXPECT_LE(during, before + 8) << before << " threads before";

    // One more is refused cleanly, and the sidecar keeps serving.
    const HeldConnection refused(sidecar.port(), upgrade);
    // The 257th socket gets an HTTP answer instead of being dropped or left waiting.
    EXPECT_EQ(refused.answer_head().rfind("HTTP/1.1 503 ", 0), 0u) << refused.answer_head();
    EXPECT_EQ(
        http_call(sidecar.port(), http::verb::get, "/health", {{"Authorization", sidecar.bearer()}})
            .result_int(),
        200);

    // Closing one gives its place back (the server notices the close a moment later).
    sockets.pop_back();
    std::string again;
    for (int tries = 0; tries < 500; ++tries) {
        // The connection is a temporary and closes at the end of this statement, so a successful
        // try does not keep the place. Tries go on for at least 5 s, and the last answer is kept
        // for the failure message.
        again = HeldConnection(sidecar.port(), upgrade).answer_head();
        if (again.rfind("HTTP/1.1 101 ", 0) == 0) {
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(again.rfind("HTTP/1.1 101 ", 0), 0u) << again;
    sockets.clear();
    sidecar.process().signal(SIGTERM);
    expect_clean_exit(sidecar.process());
}

TEST(SidecarProcess, StopsWhenTheHostProcessIsGone) {
    ChildProcess host({"/bin/sleep", "600"}, environment_with({}), false);
    // The constructor also names this variable in the second list it gives to environment_with, so
    // that other tests run without a host; the test needs the value set here to reach the child.
    Sidecar sidecar({.env = {"QUILLARBY_HOST_PID=" + std::to_string(host.pid())}});
    // The sidecar has to serve while its host lives; without this check, one that stopped at once
    // would pass too.
    ASSERT_EQ(
        http_call(sidecar.port(), http::verb::get, "/health", {{"Authorization", sidecar.bearer()}})
            .result_int(),
        200);
    host.signal(SIGKILL);
    ASSERT_TRUE(host.wait(kExitTimeout)); // reaped: the id no longer names a process
    // No signal was sent to the sidecar itself, so it has to notice the loss and still end with
    // code 0.
    expect_clean_exit(sidecar.process());
}

// Runs the same scan twice, since the two signals leave different chances: on SIGTERM the sidecar
// can end its children itself, on SIGKILL it gets no chance to run any code.
TEST(SidecarProcess, EndsAPluginScanAndEverythingItsHostStartedWhenItStopsOrIsKilled) {
    for (const int stop_signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(stop_signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        TempDir files;
        const auto plugins = files.path() / "plugins";
        std::filesystem::create_directories(plugins);
        std::ofstream(plugins / "slow.clap") << "module";
        std::ofstream(files.path() / "host.exe") << "host";
        std::ofstream(files.path() / "launcher.exe") << "launcher";
        std::filesystem::create_directories(files.path() / "prefix");
        std::ofstream(files.path() / "prefix" / "system.reg") << "made";
        // Stands in for wine: the host it would run starts a process of its own and hangs.
        const auto wine = files.path() / "wine64";
        const auto orphan = files.path() / "orphan.pid";
        // The script leaves one sleep in the background, writes that process's id to the file and
        // then sleeps too. Both last 120 s, far longer than the waits below, so they do not end by
        // themselves in time to hide a leak.
        std::ofstream(wine) << "#!/bin/sh\nsleep 120 & echo $! > '" << orphan.string()
                            << "'\nsleep 120\n";
        // A file written through a stream is not executable. The stream is already closed here,
        // which matters because Linux refuses to run a file that is open for writing.
        std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
        Sidecar sidecar(
            {.env = {"QUILLARBY_PLUGIN_DIRS=" + plugins.string(),
                     "QUILLARBY_PLUGIN_HOST=" + (files.path() / "host.exe").string(),
                     "QUILLARBY_PLUGIN_HOST_LAUNCHER=" + (files.path() / "launcher.exe").string(),
                     "QUILLARBY_WINE_LOADER=" + wine.string(),
                     "WINEPREFIX=" + (files.path() / "prefix").string(), "DISPLAY=:99"}});
        // On its own thread, because the request stays unanswered while the fake host hangs. The
        // future is declared after the sidecar it refers to, so on an early return its destructor
        // waits for the thread while the sidecar object still exists.
        auto scan = std::async(std::launch::async, [&] {
            try {
                return http_call(sidecar.port(), http::verb::post, "/plugins/scan",
                                 {{"Authorization", sidecar.bearer()}})
                    .result_int();
            } catch (const std::exception&) {
                return 0u; // the connection ended unanswered
            }
        });
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (!std::filesystem::exists(orphan) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(std::filesystem::exists(orphan)) << "the scan never ran the host";
        // The shell creates the file before echo writes to it, so the file may still be empty when
        // the loop above first sees it.
        std::this_thread::sleep_for(50ms); // the pid is written
        sidecar.process().signal(stop_signal);
        // Far less than the 40 s a listing may take: the stop does not wait for the scan.
        const auto status = sidecar.process().wait(15s);
        ASSERT_TRUE(status) << "the sidecar waited for the scan";
        // A process ended by SIGKILL has no exit code to check.
        if (stop_signal == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        }
        // The background sleep is a grandchild of the sidecar, so ending only the script would
        // leave it running.
        EXPECT_TRUE(named_process_ends(orphan, 5s))
            << "the host's own process outlived the sidecar";
        // Also joins the thread. The scan may end with an error answer or with none (0), but must
        // not be reported as done.
        EXPECT_NE(scan.get(), 200u);
    }
}

TEST(SidecarDemoAudio, WritesShortPlayableWavFiles) {
    TempDir dir;
    // The tool gets the folder as its only argument and is waited for, so the files are complete
    // before they are opened.
    ChildProcess tool({QUILLARBY_DEMO_AUDIO_EXE, (dir.path() / "demo").string()},
                      environment_with({}), false);
    const auto status = tool.wait(kExitTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    int files = 0;
    int stereo = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "demo")) {
        SF_INFO info{};
        SNDFILE* file = sf_open(entry.path().c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << entry.path();
        ++files;
        // The comparison counts as 1 or 0, so this adds up the files with two channels.
        stereo += info.channels == 2;
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
        const double seconds = static_cast<double>(info.frames) / info.samplerate;
        EXPECT_GE(seconds, 1.0);
        EXPECT_LE(seconds, 3.0);
        // Samples are interleaved, one per channel and frame: 3 s of stereo at 48000 Hz need
        // 144000 * 2 = 288000 floats. The read below counts in frames, not in samples.
        std::vector<float> samples(static_cast<std::size_t>(info.frames) * info.channels);
        sf_readf_float(file, samples.data(), info.frames);
        float peak = 0;
        for (float s : samples) {
            peak = std::max(peak, std::abs(s));
        }
        // Silence would pass the checks on format and length, so the loudest sample has to reach a
        // clearly audible level and still stay within full scale.
        EXPECT_GT(peak, 0.1f) << entry.path();
        EXPECT_LE(peak, 1.0f) << entry.path();
        sf_close(file);
    }
    EXPECT_EQ(files, 5);
    EXPECT_EQ(stereo, 1);
}

} // namespace
} // namespace quillarby::sidecar::testing
