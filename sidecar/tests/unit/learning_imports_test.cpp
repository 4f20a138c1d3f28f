/*
 * Exercises the import of learning files, mostly through the HTTP routes on a store that holds two
 * indexed sounds. A file goes in as raw bytes and becomes a job, which is polled by its id until
 * matching ends and then committed; the statistics change only with the commit. A second fixture
 * calls the import class directly and holds its jobs before the report, to check early commits,
 * cancelling and the bound on running imports.
 */
#include "dispatch_json.h"
#include "http/dispatcher.h"
#include "http/response.h"
#include "joined_migrations.h"
#include "personalization/learning_imports.h"
#include "routes/personalization.h"
#include "routes/sound_library.h"
#include "sound_fixtures.h"
#include "store/core_schema.h"
#include "temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kLearningImportsToken = "learning-token";

// The tests insert into the sound tables themselves and use the personalization routes on the same
// store, so the schemas have to be joined into one list for a single database file.
std::vector<Migration> learning_migrations() {
    return testing::joined_migrations(
        {core_migrations(), sound_library_migrations(), personalization_route_migrations()});
}

// Two indexed sounds: /lib/door.wav (100 bytes) and /lib/rain.wav (200 bytes).
void index_two_sounds(Store& store) {
    store.with([](Database& db) {
        // This row goes in first because both sounds below refer to it as database_id 1.
        db.exec("INSERT INTO sound_databases (id, name, root, created_at) VALUES"
                " (1, 'lib', '/lib', '2026-01-01T00:00:00Z')");
        for (const auto& [path, name, size] :
             {std::tuple{"/lib/door.wav", "door.wav", 100}, {"/lib/rain.wav", "rain.wav", 200}}) {
            // The two rows differ only in path, name and size, the values that the choices in
            // these tests carry. The remaining columns are filler.
            db.prepare("INSERT INTO sound_assets (database_id, path, folder, name, extension, size,"
                       " mtime_ns, frames, duration, sample_rate, channels, file_format,"
                       " sample_format, channel_layout, date_added) VALUES (1, ?1, '', ?2, 'wav',"
                       " ?3, 0, 8000, 1.0, 8000, 1, 'WAV', 'PCM_16', 'mono',"
                       " '2026-01-01T00:00:00Z')")
                .bind(1, path)
                .bind(2, name)
                .bind(3, size)
                .run();
        }
    });
}

// The default profile stands for someone else's, so its choices count at half weight once
// committed. The export id is fixed: two calls with the same arguments give the same file, which
// the test of a repeated import relies on.
json learning_file(const json& choices, const json& layouts = json::array(),
                   const std::string& profile = "profile-elsewhere") {
    return {{"format", "quillarby.sound-learning"},
            {"version", 1},
            {"exportId", "export-1"},
            {"profileId", profile},
            {"choices", choices},
            {"layouts", layouts}};
}

class SidecarLearningImports : public ::testing::Test {
protected:
    SidecarLearningImports() {
        // The index is filled before any route is registered, so an import finds both sounds from
        // its first step.
        store_ = std::make_unique<Store>(dir_.path() / kDatabaseFileName, learning_migrations());
        index_two_sounds(*store_);
        RouteContext context{router_, streams_, *store_, config_};
        register_personalization_routes(context);
        dispatcher_ = std::make_unique<Dispatcher>(kLearningImportsToken, router_);
    }

    std::pair<http::status, json> call(http::verb method, const std::string& target,
                                       const std::string& body = {}) {
        return testing::dispatch_json(*dispatcher_, kLearningImportsToken, method, target, body);
    }

    // The bytes are sent as they are, without being parsed here. Even a text that is no learning
    // file is answered with 200 and a job; its refusal shows later as the job's "failed" state, so
    // callers pass the answer on to finished().
    json start(const std::string& bytes) {
        const auto [status, answer] =
            call(http::verb::post, "/chat/personalization/imports?name=learn.qblearn", bytes);
        EXPECT_EQ(status, http::status::ok) << answer;
        return answer["job"];
    }

    // Polls until matching is over (a generous bound, not a timing check).
    json finished(const json& job) {
        // Each round replaces this with the job's latest state. Any state other than "staged" and
        // "matching" ends the wait, so "failed" comes back just as "ready" does and the caller has
        // to check which it got. The bound is 1000 rounds of 10 ms, about ten seconds plus the
        // requests.
        json current = job;
        for (int i = 0; i < 1000; ++i) {
            current = call(http::verb::get,
                           "/chat/personalization/imports/" + current["jobId"].get<std::string>())
                          .second["job"];
            const auto state = current["state"].get<std::string>();
            if (state != "staged" && state != "matching")
                return current;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "the import never finished";
        return current;
    }

    // Asks the route afresh each time, so a test sees what is in force now and not what an earlier
    // answer carried.
    json stats() { return call(http::verb::get, "/chat/personalization").second["stats"]; }

    // Members are destroyed in reverse order: the dispatcher goes before the router it was given,
    // and the directory goes last, after the store whose database file lies in it.
    testing::TempDir dir_;
    SidecarConfig config_;
    WsRegistry streams_;
    Router router_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

TEST_F(SidecarLearningImports, MatchesEachChoiceAgainstTheIndexAndCommitChangesTheStatistics) {
    // One choice for each outcome. The first has the indexed path; the second has another path but
    // the name and size of rain.wav; the third shares only the stem, in other letter case, with a
    // different extension and size; the fourth has tags and no file. The wind sound and the bare
    // string match nothing, which gives the 2 unmatched.
    const json choices = json::array({
        {{"path", "/lib/door.wav"}, {"name", "door.wav"}, {"size", 100}, {"weight", 2.0}},
        {{"path", "/elsewhere/rain.wav"}, {"name", "rain.wav"}, {"size", 200}, {"weight", 1.0}},
        {{"path", "/elsewhere/Rain.flac"}, {"name", "Rain.flac"}, {"size", 999}, {"weight", 1.0}},
        {{"tags", {"wood", "creak"}}, {"weight", 1.0}},
        {{"path", "/elsewhere/wind.wav"}, {"name", "wind.wav"}, {"size", 5}},
        "not a choice",
    });
    const json layouts = json::array({{{"tracks", 2}}});
    const json job = finished(start(learning_file(choices, layouts).dump()));
    ASSERT_EQ(job["state"], "ready");
    // The entry that is no choice is counted too: 3 matched, 1 taste only and 2 unmatched make 6.
    EXPECT_EQ(job["progress"], json({{"done", 6}, {"total", 6}}));
    EXPECT_EQ(job["report"],
              json({{"matched", {{"path", 1}, {"identity", 1}, {"nearDuplicate", 1}}},
                    {"tasteOnly", 1},
                    {"unmatched", 2},
                    {"layouts", 1},
                    {"restore", false},
                    {"alreadyImported", false}}));
    // A finished report alone must leave the statistics untouched; the user can still decline to
    // commit.
    EXPECT_EQ(stats()["effectiveSelections"], 0);

    const auto [status, committed] =
        call(http::verb::post,
             "/chat/personalization/imports/" + job["jobId"].get<std::string>() + "/commit");
    ASSERT_EQ(status, http::status::ok) << committed;
    // Another profile's choices count at half their weight: (2 + 1 + 1 + 1) / 2.
    EXPECT_DOUBLE_EQ(committed["personalization"]["stats"]["effectiveSelections"].get<double>(),
                     2.5);
    // This count is not halved: the three matched choices and the one with tags only make 4, and
    // the two unmatched ones add nothing.
    EXPECT_EQ(committed["personalization"]["stats"]["independentDecisions"], 4);
    EXPECT_EQ(committed["personalization"]["stats"]["effectiveLibrarySize"], 2);
    // The commit's answer must agree with what a separate request reads afterwards.
    EXPECT_EQ(stats(), committed["personalization"]["stats"]);
}

TEST_F(SidecarLearningImports, AnExportImportedHereIsARestoreAndTheSameFileTwiceIsNoted) {
    // The choice names no weight and counts as 1, so committing it from the foreign profile leaves
    // 0.5.
    const json choices =
        json::array({{{"path", "/lib/rain.wav"}, {"name", "rain.wav"}, {"size", 200}}});
    const json first = finished(start(learning_file(choices).dump()));
    call(http::verb::post,
         "/chat/personalization/imports/" + first["jobId"].get<std::string>() + "/commit");

    // Importing the same bytes again is reported but not refused. This job is never committed, so
    // the export below still holds a single choice.
    const json again = finished(start(learning_file(choices).dump()));
    EXPECT_EQ(again["report"]["alreadyImported"], true);

    const auto exported = call(http::verb::get, "/chat/personalization/export.qblearn").second;
    ASSERT_EQ(exported["format"], "quillarby.sound-learning");
    ASSERT_EQ(exported["choices"].size(), 1u);
    // The reset comes after the export, so whatever the statistics show at the end can only come
    // from the exported file. The file is still recognised as a restore after the reset.
    const auto [reset_status, reset] = call(http::verb::post, "/chat/personalization/reset");
    ASSERT_EQ(reset_status, http::status::ok);
    EXPECT_EQ(reset["stats"]["effectiveSelections"], 0);

    const json restored = finished(start(exported.dump()));
    EXPECT_EQ(restored["report"]["restore"], true);
    EXPECT_EQ(restored["report"]["matched"]["path"], 1);
    // A restore keeps the exported weight. Halving it again, as for a foreign profile, would give
    // 0.25.
    const auto committed =
        call(http::verb::post,
             "/chat/personalization/imports/" + restored["jobId"].get<std::string>() + "/commit")
            .second;
    // Restored at the weight it was exported with (0.5 after the first import).
    EXPECT_DOUBLE_EQ(committed["personalization"]["stats"]["effectiveSelections"].get<double>(),
                     0.5);
}

TEST_F(SidecarLearningImports, RefusesBadInputWithTheEnvelope) {
    // In turn: no JSON at all, an object without a format, a different format, and a learning file
    // whose opening brace is replaced by a bracket so that it no longer parses. start() expects
    // 200 for each, so the refusal must appear on the job.
    for (const std::string& bytes :
         {std::string("not json"), std::string("{}"), json({{"format", "other"}}).dump(),
          learning_file(json::array()).dump().replace(0, 1, "[")}) {
        EXPECT_EQ(finished(start(bytes))["state"], "failed") << bytes;
    }
    const json wrong_version = {
        {"format", "quillarby.sound-learning"}, {"version", 2}, {"choices", json::array()}};
    EXPECT_EQ(finished(start(wrong_version.dump()))["state"], "failed");

    struct Case {
        http::verb method;
        std::string target;
        std::string body;
        http::status status;
        std::string code;
    };
    // These are refused by the request itself, with no job to poll. The upload is a single byte
    // over the bound, so it also pins the limit as inclusive on the refusing side.
    const std::vector<Case> cases = {
        {http::verb::get, "/chat/personalization/imports/learn-missing", "",
         http::status::not_found, "import_not_found"},
        {http::verb::post, "/chat/personalization/imports/learn-missing/commit", "",
         http::status::not_found, "import_not_found"},
        {http::verb::post, "/chat/personalization/imports/learn-missing/cancel", "",
         http::status::not_found, "import_not_found"},
        {http::verb::post, "/chat/personalization/imports?name=big.qblearn",
         std::string(kMaxLearningFileBytes + 1, ' '), http::status::payload_too_large,
         "payload_too_large"},
        {http::verb::post, "/chat/personalization/imports/from-path",
         R"({"path": "/no/such/file.qblearn"})", http::status::not_found, "file_not_found"},
    };
    for (const auto& c : cases) {
        const auto [status, answer] = call(c.method, c.target, c.body);
        EXPECT_EQ(status, c.status) << c.target;
        EXPECT_EQ(answer["error"]["code"], c.code) << c.target;
    }
    // A relative path, a path that is no string and a body that is no object are faults in the
    // request and give 422, whereas the well-formed absolute path above that leads nowhere gives
    // 404.
    for (const char* body : {R"({"path": "relative.qblearn"})", R"({"path": 3})", "[]"}) {
        EXPECT_EQ(call(http::verb::post, "/chat/personalization/imports/from-path", body).first,
                  http::status::unprocessable_entity)
            << body;
    }

    // A file without choices is still a valid import and can be committed. The second commit then
    // conflicts, because a job can be committed only once.
    const json ready = finished(start(learning_file(json::array()).dump()));
    const auto commit =
        "/chat/personalization/imports/" + ready["jobId"].get<std::string>() + "/commit";
    EXPECT_EQ(call(http::verb::post, commit).first, http::status::ok);
    const auto [again, refused] = call(http::verb::post, commit);
    EXPECT_EQ(again, http::status::conflict);
    EXPECT_EQ(refused["error"]["code"], "import_not_ready");
}

TEST_F(SidecarLearningImports, ImportsAFileChosenByPath) {
    const auto file = dir_.path() / "chosen.qblearn";
    // The choice carries a path but no name, size or weight, and that is enough for a match by
    // path.
    testing::write_text_file(file,
                             learning_file(json::array({{{"path", "/lib/door.wav"}}})).dump());
    const auto [status, answer] = call(http::verb::post, "/chat/personalization/imports/from-path",
                                       json({{"path", file.string()}}).dump());
    ASSERT_EQ(status, http::status::ok) << answer;
    // The job is named after the file alone, without its directory.
    EXPECT_EQ(answer["job"]["name"], "chosen.qblearn");
    EXPECT_EQ(finished(answer["job"])["report"]["matched"]["path"], 1);
}

// A job whose steps never end on their own: what a caller sees before the report.
class LearningImportsBeforeTheReport : public ::testing::Test {
protected:
    testing::TempDir dir_;
    Store store_{dir_.path() / kDatabaseFileName, learning_migrations()};
    // Declared after the store it refers to, so it is destroyed first. That order matters because
    // a test may finish with jobs still running.
    LearningImports imports_{store_, std::make_shared<PersonalizationStore>(store_), 1h, 1};
};

TEST_F(LearningImportsBeforeTheReport, CommitIsRefusedAndCancelEndsTheJob) {
    const json job = imports_.start(learning_file(json::array({json::object()})).dump(), "a");
    ASSERT_EQ(job["state"], "staged");
    const auto id = job["jobId"].get<std::string>();
    try {
        imports_.commit(id);
        // ADD_FAILURE records the failure without throwing, so the handler below cannot swallow
        // it.
        ADD_FAILURE() << "commit before the report was accepted";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), http::status::conflict);
    }
    EXPECT_EQ(imports_.cancel(id)["state"], "cancelled");
    // A cancelled job can still be looked up by its id, but it never gains a report.
    EXPECT_EQ(imports_.get(id)["state"], "cancelled");
    EXPECT_FALSE(imports_.get(id).contains("report"));
}

TEST_F(LearningImportsBeforeTheReport, RunsAFewImportsAtOnceAndRefusesMoreAsBusy) {
    const std::string file = learning_file(json::array({json::object()})).dump();
    std::vector<std::string> running;
    // Takes up every place there is. The ids are kept so that one of the jobs can be cancelled
    // afterwards.
    for (std::size_t i = 0; i < kMaxRunningLearningImports; ++i) {
        running.push_back(imports_.start(file, "a")["jobId"].get<std::string>());
    }
    try {
        imports_.start(file, "one too many");
        ADD_FAILURE() << "an import past the bound was started";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), http::status::conflict);
        // A commit that comes too early also answers with a conflict, so the code is what tells a
        // caller that trying again later can help.
        EXPECT_EQ(error.code(), "busy");
    }
    // Once one has ended, another may start.
    EXPECT_EQ(imports_.cancel(running.front())["state"], "cancelled");
    // Stays null until a start succeeds, which ends the loop. A refused start throws before the
    // assignment, so the next round tries again, for about ten seconds at most.
    json started;
    for (int tries = 0; tries < 1000 && started.is_null(); ++tries) {
        try {
            started = imports_.start(file, "b");
        } catch (const ApiError&) {
            std::this_thread::sleep_for(10ms); // the cancelled worker is still ending
        }
    }
    ASSERT_FALSE(started.is_null());
    EXPECT_EQ(started["state"], "staged");
}

} // namespace
} // namespace quillarby::sidecar
