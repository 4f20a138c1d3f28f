// Imports through the scan routes: jobs over the real indexer, their controls, the import
// pipeline's list and failure pages, and the scan stream's events.

#include "http/dispatcher.h"
#include "http/router.h"
#include "routes/all_routes.h"
#include "routes/similar.h"
#include "routes/sound_library.h"
#include "scan/scan_jobs.h"
#include "scan/scan_routes.h"
#include "sound/sound_library.h"
#include "sound_fixtures.h"
#include "store/store.h"
#include "temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

namespace quillarby::sidecar {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::TempDir;
using testing::write_sound;
using testing::write_text_file;

// Handed to the dispatcher in start_jobs() and sent back as the bearer token by call(), so both
// ends of a request agree on it.
constexpr const char* kToken = "scan-token";

// Names run from 0, so a count of 6 gives "Tone 0.wav" to "Tone 5.wav". Every file has the same
// samples, and two folders filled this way share file names, so only the path tells their sounds
// apart.
void write_tones(const std::filesystem::path& folder, int count) {
    for (int i = 0; i < count; ++i) {
        write_sound(folder / ("Tone " + std::to_string(i) + ".wav"),
                    {1, 8000, 800, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                     [](long frame, int) { return frame % 2 == 0 ? 0.25 : -0.25; }});
    }
}

/// Stream frames as a connection would get them.
class RecordingChannel : public StreamChannel {
public:
    // The lock lets a frame arrive from another thread while a test reads events().
    void send(const json& frame) override {
        std::lock_guard lock(mutex_);
        frames_.push_back(frame);
    }
    void close() override {}
    bool is_open() const override { return true; }
    // Gives the event names in the order they arrived, copied under the lock. A frame without an
    // "event" key adds an empty name, so the positions still match the frames.
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        for (const auto& frame : frames_) {
            names.push_back(frame.value("event", ""));
        }
        return names;
    }

private:
    // Mutable so that the const events() can lock it.
    mutable std::mutex mutex_;
    std::vector<json> frames_;
};

// A sidecar in one process: a temporary library folder, a real store, and the routes behind a
// dispatcher. Tests act through HTTP requests, mostly by start() and the wait helpers, and then
// check the answers against what SQL finds in the store. The store and the library outlive
// stop_jobs(), so stop_jobs() followed by start_jobs() stands for a restart over the same data.
class ScanFixture {
public:
    // The library holds 18 readable sounds, 6 in Tones and 12 in Slow, and one file that cannot be
    // read. The counts in the tests rest on these numbers.
    explicit ScanFixture(ScanJobs::Options options = {}) {
        std::filesystem::create_directories(library());
        write_tones(library() / "Tones", 6);
        // Plain text under a sound file's name: an import of Tones takes it up, fails to read it
        // and reports one failure beside the 6 sounds.
        write_text_file(library() / "Tones" / "broken.wav", "not a sound");
        write_tones(library() / "Slow", 12);
        store_ = std::make_unique<Store>(dir_.path() / "sidecar.sqlite3", all_migrations());
        std::vector<std::string> notices;
        library_ = std::make_shared<SoundLibrary>(*store_, std::vector{library()}, notices);
        start_jobs(options);
    }

    // Builds all that stop_jobs() takes down, over the store and library that are already there.
    // The constructor has called it once, so a test that needs a slower analysis or another wait
    // calls it again to replace that set. The router and stream registry come first because the
    // routes are registered on them.
    void start_jobs(ScanJobs::Options options,
                    DescriptorAnalysis::Options analysis = DescriptorAnalysis::Options{},
                    SimilarSearchOptions similar = {}) {
        router_ = std::make_unique<Router>();
        streams_ = std::make_unique<WsRegistry>();
        // Replaces any analysis the caller put in the options. The jobs and the find-similar
        // routes get this same object, which is how a find-similar request can tell that an
        // import's analysis is still running.
        options.analysis =
            std::make_shared<DescriptorAnalysis>(*store_, library_->shared_folders(), analysis);
        jobs_ = std::make_shared<ScanJobs>(*store_, library_, options);
        register_sound_library_routes(*router_, library_);
        register_scan_routes(*router_, *streams_, jobs_, library_);
        config_.sound_library_dirs = {library()};
        RouteContext context{*router_, *streams_, *store_,
                             config_,  nullptr,   library_->shared_folders()};
        register_similar_routes(context, options.analysis, similar);
        dispatcher_ = std::make_unique<Dispatcher>(kToken, *router_);
    }
    /// Ends the jobs as a stopping sidecar does (the router holds them too).
    void stop_jobs() {
        // The dispatcher goes before the router it was built on, and the fixture's own pointer to
        // the jobs goes last. Resetting that pointer alone would leave the jobs alive through the
        // router. call() needs the dispatcher, so no request may be made until start_jobs() has
        // run again.
        dispatcher_.reset();
        router_.reset();
        streams_.reset();
        jobs_.reset();
    }

    std::filesystem::path library() const { return dir_.path() / "library"; }
    // The index keeps canonical paths, so tests must compare with this form; a temporary directory
    // reached through a symbolic link would differ otherwise. The folder has to exist, or
    // canonical() throws. A test that wants a missing path appends it to the result.
    std::string folder(const std::string& name) const {
        return std::filesystem::canonical(library() / name).string();
    }
    ScanJobs& jobs() { return *jobs_; }
    void hook_library_analysis() { analyse_after_indexing(*library_, jobs_->analysis()); }
    // Returns only when the indexing has finished, so counts can be read straight after it.
    void index_library() {
        library_->start_indexing();
        library_->wait_until_indexed();
    }
    // The library folder's own database, taken as the first in the list; at() throws if there is
    // none.
    std::int64_t library_database() const { return library_->databases().at(0).row.id; }
    /// As in a store from before imported folders were kept as their databases' sources.
    void forget_import_sources() {
        // Both the source rows and the marker that they were recorded are deleted, so the next
        // start finds neither. The loop below clears the library's folders in memory too, since
        // the library object lives on across a restart. The effect shows only after stop_jobs()
        // and start_jobs().
        store_->with([](Database& db) {
            db.exec("DELETE FROM sound_database_sources;"
                    "DELETE FROM sidecar_meta WHERE key = 'scan_import_sources_recorded'");
        });
        for (const auto& state : library_->databases()) {
            library_->folders().forget_database(state.row.id);
        }
    }

    // Hands the request straight to the dispatcher, without a socket. The 11 is Beast's number for
    // HTTP/1.1. A null body sends neither content nor content type, and prepare_payload() must
    // come after the body is set, since it works out the length from it.
    HttpResponse call(http::verb method, const std::string& target, const json& body = nullptr) {
        HttpRequest request{method, target, 11};
        request.set(http::field::authorization, std::string("Bearer ") + kToken);
        if (!body.is_null()) {
            request.set(http::field::content_type, "application/json");
            request.body() = body.dump();
        }
        request.prepare_payload();
        return dispatcher_->handle(request);
    }
    // A wrong status fails the test but does not stop it. An answer that is not JSON comes back as
    // a discarded value instead of throwing here.
    json post(const std::string& target, const json& body = nullptr, int status = 200) {
        const auto response = call(http::verb::post, target, body);
        EXPECT_EQ(response.result_int(), status) << target << ": " << response.body();
        return json::parse(response.body(), nullptr, false);
    }
    json get(const std::string& target) {
        const auto response = call(http::verb::get, target);
        EXPECT_EQ(response.result_int(), 200) << target << ": " << response.body();
        return json::parse(response.body(), nullptr, false);
    }

    std::int64_t create_database(const std::string& name) {
        return post("/sound-library/databases", {{"name", name}})["database"]["id"];
    }
    // Each import in a test needs its own request id: an id used before answers with the job it
    // started then.
    json start(const std::vector<std::string>& roots, std::int64_t database,
               const std::string& id) {
        return post("/sound-library/scan/start",
                    {{"roots", roots}, {"databaseId", database}, {"requestId", id}});
    }
    /// Polls the job until `done` holds for its answer (10 s at most).
    json wait_for(std::int64_t job, const std::function<bool(const json&)>& done) {
        json answer;
        // 1000 polls with 10 ms between them make the 10 s; the time of the requests themselves
        // comes on top.
        for (int i = 0; i < 1000; ++i) {
            answer = get("/sound-library/scan/jobs/" + std::to_string(job));
            if (done(answer)) {
                return answer;
            }
            std::this_thread::sleep_for(10ms);
        }
        // The last answer is still returned, so the caller's own expectations run on it and show
        // how far the job got.
        ADD_FAILURE() << "job " << job << " stayed " << answer.dump();
        return answer;
    }
    // "terminal" is null until the job ends, in whatever way: a cancelled job satisfies this as
    // well as a completed one. Callers check the status or event themselves.
    json wait_terminal(std::int64_t job) {
        return wait_for(job, [](const json& answer) { return !answer["terminal"].is_null(); });
    }
    /// Polls the analysis of an import until `done` holds for its status (10 s at most).
    json wait_for_analysis(const std::string& job, const std::function<bool(const json&)>& done) {
        json status;
        for (int i = 0; i < 1000; ++i) {
            // The job is null for an id that has no analysis. Where the run may not have begun
            // yet, `done` must test for null before it reads a field.
            status = get("/sound-library/embedding-backfill/status?job_id=" + job)["job"];
            if (done(status)) {
                return status;
            }
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "analysis " << job << " stayed " << status.dump();
        return status;
    }
    // Gives 0 when no sound has exactly this path, so a result above 0 means it is indexed.
    std::int64_t store_sound_id(const std::string& path) {
        return store_->with([&](Database& db) {
            auto select = db.prepare("SELECT id FROM sound_assets WHERE path = ?1");
            select.bind(1, std::string_view(path));
            return select.step() ? select.column_int64(0) : std::int64_t{0};
        });
    }
    // Counts over the whole store, whichever database the sounds are in; described_in() narrows it
    // to one.
    std::int64_t described_sounds() {
        return store_->with([&](Database& db) {
            auto count = db.prepare("SELECT count(*) FROM sound_descriptors");
            count.step();
            return count.column_int64(0);
        });
    }
    // A descriptor is tied to its database through its sound's row, hence the join.
    std::int64_t described_in(std::int64_t database) {
        return store_->with([&](Database& db) {
            auto count = db.prepare("SELECT count(*) FROM sound_descriptors d JOIN sound_assets a"
                                    " ON a.id = d.asset_id WHERE a.database_id = ?1");
            count.bind(1, database);
            count.step();
            return count.column_int64(0);
        });
    }
    std::int64_t sounds_in(std::int64_t database) {
        return store_->with([&](Database& db) {
            auto count = db.prepare("SELECT count(*) FROM sound_assets WHERE database_id = ?1");
            count.bind(1, database);
            count.step();
            return count.column_int64(0);
        });
    }

private:
    // Members are destroyed in reverse order, so the directory goes last, after the store whose
    // database file lies in it, and the store goes after the library and jobs that use it. Keep
    // this order when adding a member.
    TempDir dir_;
    std::unique_ptr<Store> store_;
    std::shared_ptr<SoundLibrary> library_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<WsRegistry> streams_;
    std::shared_ptr<ScanJobs> jobs_;
    std::unique_ptr<Dispatcher> dispatcher_;
    SidecarConfig config_;
};

TEST(SidecarScanJobs, ImportsAFolderIntoANewDatabaseWithItsFailures) {
    ScanFixture fixture;
    const auto database = fixture.create_database("  Field Tones ");
    // A database nothing was imported into answers with an empty list, not null.
    EXPECT_EQ(fixture.get("/sound-library/sources?databaseId=" + std::to_string(database))["roots"],
              json::array());
    const auto channel = std::make_shared<RecordingChannel>();
    // Attached before the start, while no job runs: that is why the first event below is
    // scan.idle.
    fixture.jobs().attach(channel);

    const json started = fixture.start({fixture.folder("Tones")}, database, "request-1");
    EXPECT_EQ(started["pipelineEnabled"], false);
    // The same request id sent again is the same request.
    EXPECT_EQ(fixture.start({fixture.folder("Tones")}, database, "request-1")["jobId"],
              started["jobId"]);

    const json answer = fixture.wait_terminal(started["jobId"]);
    EXPECT_EQ(answer["status"], "completed");
    const json& done = answer["terminal"];
    EXPECT_EQ(done["event"], "scan.done");
    EXPECT_EQ(done["payload"]["files"], 6);
    // Of the 7 files in Tones, 6 count as read and 1 as failed; "files" leaves the failed one out.
    EXPECT_EQ(done["payload"]["failed"], 1);
    EXPECT_EQ(done["payload"]["failures"][0]["file"], "broken.wav");
    EXPECT_FALSE(done["payload"]["failures"][0]["reason"].get<std::string>().empty());
    EXPECT_EQ(fixture.sounds_in(database), 6);
    EXPECT_EQ(answer["progress"]["stats"]["files"], 6);
    EXPECT_EQ(answer["progress"]["total_known"], true);

    const auto events = channel->events();
    // Stops the test here if frames are lacking, since events[1] and events[2] are read next. The
    // four are idle, started, at least one progress and done.
    ASSERT_GE(events.size(), 4U);
    EXPECT_EQ(events.front(), "scan.idle");
    EXPECT_EQ(events[1], "scan.started");
    EXPECT_EQ(events[2], "scan.progress");
    EXPECT_EQ(events.back(), "scan.done");

    // The audio analysis follows it; another job's id finds none.
    const json analysis =
        fixture.wait_for_analysis(std::to_string(started["jobId"].get<int>()),
                                  [](const json& job) { return job["state"] == "completed"; });
    EXPECT_EQ(analysis["running"], false);
    EXPECT_EQ(analysis["phase"], "audio-analysis");
    // The total is 6, not 7: the broken file never became a sound, so the analysis neither counts
    // it nor lists it as a failure.
    EXPECT_EQ(analysis["total"], 6);
    EXPECT_EQ(analysis["current"], 6);
    EXPECT_EQ(analysis["failures"], json::array());
    EXPECT_EQ(fixture.described_sounds(), 6);
    EXPECT_TRUE(
        fixture.get("/sound-library/embedding-backfill/status?job_id=999")["job"].is_null());
    // This list is for pipeline jobs. The import above ran without the pipeline, so it does not
    // appear.
    EXPECT_TRUE(fixture.get("/sound-library/imports")["jobs"].empty());
}

TEST(SidecarScanJobs, TheImportsAnalysisComputesTheDescriptorsWithProgress) {
    ScanFixture fixture;
    // Each analysed file is followed by a pause, so the run is seen while it works.
    fixture.start_jobs({}, DescriptorAnalysis::Options{std::chrono::milliseconds(40)});
    const auto database = fixture.create_database("Tones");
    const auto job = fixture.start({fixture.folder("Tones")}, database, "analysed")["jobId"];
    EXPECT_EQ(fixture.wait_terminal(job)["status"], "completed");
    const std::string id = std::to_string(job.get<int>());

    // Waiting for at least one analysed file makes sure the pause below falls inside the run. Six
    // files with 40 ms after each leave about 240 ms for it, against polls 10 ms apart.
    const json running = fixture.wait_for_analysis(id, [](const json& status) {
        return status["state"] == "running" && status["current"] >= 1;
    });
    EXPECT_EQ(running["running"], true);
    EXPECT_EQ(running["phase"], "audio-analysis");
    EXPECT_EQ(running["total"], 6);
    // Paused between two files: what it has done so far is stored.
    fixture.post("/sound-library/embedding-backfill/pause?job_id=" + id);
    // Both conditions are needed: once the flag is set and the stored descriptors match the
    // reported count, the numbers compared below no longer move.
    const json paused = fixture.wait_for_analysis(id, [&](const json& status) {
        return status["paused"] == true && fixture.described_sounds() == status["current"];
    });
    // A pause leaves the state at "running"; only the separate "paused" flag tells the two apart.
    EXPECT_EQ(paused["state"], "running");
    EXPECT_LT(paused["current"].get<int>(), 6);
    const auto described = fixture.described_sounds();
    EXPECT_EQ(
        fixture.get("/sound-library/embedding-backfill/status?job_id=" + id)["job"]["current"],
        described);

    // A find-similar meanwhile says so instead of ranking part of the sounds, and computes none
    // of the others but the seed's own.
    const auto seed = fixture.store_sound_id(fixture.folder("Tones") + "/Tone 0.wav");
    const auto similar = fixture.call(
        http::verb::get, "/sound-library/assets/" + std::to_string(seed) + "/similar?top=10");
    EXPECT_EQ(similar.result_int(), 503);
    const json refusal = json::parse(similar.body());
    EXPECT_EQ(refusal["error"]["code"], "ANALYSIS_RUNNING");
    // One more is allowed because the seed's own descriptor may be computed for the request. With
    // 2 stored at the pause, 2 or 3 are right and 4 would mean another sound was analysed too.
    EXPECT_LE(fixture.described_sounds(), described + 1);
    // Counted again after the request, since the message includes the seed if it was just added.
    const auto analysed = std::to_string(fixture.described_sounds());
    EXPECT_EQ(refusal["error"]["message"],
              "The audio analysis is paused (" + analysed +
                  " of 6 sounds analysed); resume it to find similar sounds.");

    fixture.post("/sound-library/embedding-backfill/resume?job_id=" + id);
    const json done = fixture.wait_for_analysis(
        id, [](const json& status) { return status["state"] == "completed"; });
    EXPECT_EQ(done["current"], 6);
    EXPECT_EQ(done["running"], false);
    EXPECT_EQ(fixture.described_sounds(), 6);
    const json after = fixture.get("/sound-library/assets/" + std::to_string(seed) + "/similar");
    // The six tones without the seed itself.
    EXPECT_EQ(after["records"].size(), 5u);
    // The latest analysis is the one shown without a job id.
    EXPECT_EQ(fixture.get("/sound-library/embedding-backfill/status")["job"]["job_id"], id);
}

TEST(SidecarScanJobs, FindSimilarDuringTheAnalysisWaitsForItsDatabasesOrSaysHowFarItIs) {
    // Each analysed file takes 100 ms: the analysis of both imports runs for about two seconds.
    const auto slowly = DescriptorAnalysis::Options{std::chrono::milliseconds(100)};
    // The two waits lie far on either side of the run: 18 files at 100 ms take about 1.8 s, so 20
    // s outlasts it and 1 ms runs out at once.
    const struct {
        std::chrono::milliseconds wait;
        bool ranked;
    } cases[] = {{std::chrono::milliseconds(20000), true}, {std::chrono::milliseconds(1), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait.count());
        ScanFixture fixture;
        fixture.start_jobs({}, slowly, {.wait = c.wait});
        const auto slow = fixture.create_database("Slow");
        const auto tones = fixture.create_database("Tones");
        // Slow is imported first, so its 12 sounds would be analysed ahead of Tones if nothing
        // changed the order. wait_terminal() waits for the import alone, so the analysis is still
        // at work when the request is made.
        fixture.wait_terminal(fixture.start({fixture.folder("Slow")}, slow, "slow")["jobId"]);
        fixture.wait_terminal(fixture.start({fixture.folder("Tones")}, tones, "tones")["jobId"]);
        const auto seed = fixture.store_sound_id(fixture.folder("Tones") + "/Tone 0.wav");
        const auto answer =
            fixture.call(http::verb::get, "/sound-library/assets/" + std::to_string(seed) +
                                              "/similar?databaseIds=" + std::to_string(tones));
        const json body = json::parse(answer.body());
        if (c.ranked) {
            // The whole ranking of the scope: its sounds were analysed first, before the rest.
            ASSERT_EQ(answer.result_int(), 200) << answer.body();
            EXPECT_EQ(body["records"].size(), 5U);
            EXPECT_EQ(body["total"], 5);
            // Fewer than 12 described in Slow shows that the answer came before the whole analysis
            // was over, so the request waited only for its own database.
            EXPECT_LT(fixture.described_in(slow), 12);
        } else {
            EXPECT_EQ(answer.result_int(), 503);
            EXPECT_EQ(body["error"]["code"], "ANALYSIS_RUNNING");
            const std::string message = body["error"]["message"];
            EXPECT_TRUE(message.starts_with("The audio analysis is still running (")) << message;
            // The count is of the requested database: 6 sounds, not the 18 of both.
            EXPECT_NE(message.find(" of 6 sounds analysed)"), std::string::npos) << message;
        }
    }
}

TEST(SidecarScanJobs, TheLibraryFoldersIndexedAtStartAreAnalysedInTheBackground) {
    ScanFixture fixture;
    // As at start: the indexing has begun when the analysis is hooked to it.
    fixture.index_library();
    fixture.hook_library_analysis();
    // The run may not exist at the first poll, so null is ruled out before the state is read. Its
    // id is a name of its own, not the number of an import.
    const json status = fixture.wait_for_analysis(
        "library-1", [](const json& job) { return !job.is_null() && job["state"] == "completed"; });
    EXPECT_EQ(status["total"], 18); // the tones of both folders
    // The file the indexing could not read is reported with the run, as an import reports it.
    ASSERT_EQ(status["failures"].size(), 1U);
    EXPECT_EQ(status["failures"][0]["file"], "broken.wav");
    EXPECT_EQ(status["failures"][0]["path"], fixture.folder("Tones") + "/broken.wav");
    EXPECT_FALSE(status["failures"][0]["reason"].get<std::string>().empty());
    EXPECT_EQ(fixture.described_sounds(), 18);
}

TEST(SidecarScanJobs, EarlierImportsGiveTheirFoldersOnceNotToTheNextDatabaseOfTheSameId) {
    ScanFixture fixture;
    // Asks through the route, so the check covers what a client sees and not only the stored rows.
    const auto sources = [&](std::int64_t database) {
        return fixture.get("/sound-library/sources?databaseId=" +
                           std::to_string(database))["roots"];
    };
    // An import made before the folders a user imports were kept: the next start records its
    // folder as its database's source.
    const auto earlier = fixture.create_database("Earlier");
    fixture.wait_terminal(fixture.start({fixture.folder("Slow")}, earlier, "earlier")["jobId"]);
    // Done while the store and library are at hand, then followed by a restart: the folder listed
    // afterwards can only come from what the store still holds of the import.
    fixture.forget_import_sources();
    fixture.stop_jobs();
    fixture.start_jobs({});
    EXPECT_EQ(sources(earlier), json::array({fixture.folder("Slow")}));

    // Removed, the database's id goes to the next new one, which has its own import's folder
    // alone, also after a restart: the removed one's folders are no longer the library's.
    ASSERT_EQ(
        fixture.call(http::verb::delete_, "/sound-library/databases/" + std::to_string(earlier))
            .result_int(),
        200);
    const auto next = fixture.create_database("Next");
    // The rest of the test means something only if the id is really used again, so it stops here
    // if it is not.
    ASSERT_EQ(next, earlier);
    fixture.wait_terminal(fixture.start({fixture.folder("Tones")}, next, "next")["jobId"]);
    // The second restart would bring back Slow if the removed database's import were still
    // recorded under this id.
    fixture.stop_jobs();
    fixture.start_jobs({});
    EXPECT_EQ(sources(next), json::array({fixture.folder("Tones")}));
}

TEST(SidecarScanJobs, ImportsOfSeveralFoldersIntoOneDatabaseKeepEachOther) {
    ScanFixture fixture;
    const auto database = fixture.create_database("Both");
    fixture.wait_terminal(fixture.start({fixture.folder("Tones")}, database, "one")["jobId"]);
    fixture.wait_terminal(fixture.start({fixture.folder("Slow")}, database, "two")["jobId"]);
    // 6 from Tones and 12 from Slow: the second import into the database does not drop the sounds
    // of the first.
    EXPECT_EQ(fixture.sounds_in(database), 18);
    // A single file is imported too; read again, an unchanged file is not counted twice.
    const json single = fixture.wait_terminal(fixture.start(
        {fixture.folder("Tones") + "/Tone 0.wav", fixture.folder("Tones") + "/broken.wav"},
        database, "three")["jobId"]);
    EXPECT_EQ(single["terminal"]["payload"]["files"], 1);
    EXPECT_EQ(single["terminal"]["payload"]["failed"], 1);
    EXPECT_EQ(fixture.sounds_in(database), 18);

    // The library folder's own indexing at the next start leaves them where they were imported.
    fixture.index_library();
    EXPECT_EQ(fixture.sounds_in(database), 18);
    // Both folders lie inside the library folder, so its indexing meets the same 18 files, yet
    // none moves to the library's own database.
    EXPECT_EQ(fixture.sounds_in(fixture.library_database()), 0);
}

TEST(SidecarScanJobs, RefusesBadStartsAndIndexesNothing) {
    ScanFixture fixture;
    const auto database = fixture.create_database("Target");
    const json relative = {
        {"roots", {"library/Tones"}}, {"databaseId", database}, {"requestId", "a"}};
    const json missing = {{"roots", {fixture.folder("Tones") + "/none"}},
                          {"databaseId", database},
                          {"requestId", "c"}};
    const json unknown_database = {
        {"roots", {fixture.folder("Tones")}}, {"databaseId", 999}, {"requestId", "d"}};
    const json blank_roots = {{"roots", {" ", ""}}, {"databaseId", database}, {"requestId", "e"}};
    const json no_request = {{"roots", {fixture.folder("Tones")}}, {"databaseId", database}};
    // Input that is malformed gives 422: a relative path, only blank roots, or no request id.
    // Well-formed input that names something absent gives 404: a missing folder or an unknown
    // database.
    const std::vector<std::pair<json, int>> cases = {
        {relative, 422},    {missing, 404},    {unknown_database, 404},
        {blank_roots, 422}, {no_request, 422},
    };
    for (const auto& [body, status] : cases) {
        EXPECT_EQ(fixture.call(http::verb::post, "/sound-library/scan/start", body).result_int(),
                  status)
            << body.dump();
    }
    // No job has the id 1, which also shows that none of the refused starts created one. An
    // unknown action on that same absent job answers 422, not 404.
    EXPECT_EQ(fixture.call(http::verb::get, "/sound-library/scan/jobs/1").result_int(), 404);
    EXPECT_EQ(fixture.call(http::verb::post, "/sound-library/scan/jobs/1/explode").result_int(),
              422);
    EXPECT_EQ(
        fixture.call(http::verb::post, "/sound-library/databases", {{"name", "  "}}).result_int(),
        422);
    // Gives a job started by mistake time to index something before the count is read.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(fixture.sounds_in(database), 0);
}

TEST(SidecarScanJobs, PausesWithEveryReadFileStoredThenResumesToTheEnd) {
    ScanFixture fixture({.stepped = true});
    const auto database = fixture.create_database("Slow");
    const auto job = fixture.start({fixture.folder("Slow")}, database, "slow")["jobId"];
    const std::string path = "/sound-library/scan/jobs/" + std::to_string(job.get<int>());
    // With `stepped` set, the job waits for granted steps. Slow has no subfolders, so three steps
    // read three files.
    fixture.jobs().grant_steps(3);
    fixture.wait_for(job, [](const json& answer) { return answer["progress"]["index"] == 3; });
    // The pause request may answer before the job has come to rest, so the test then polls for the
    // "paused" status.
    EXPECT_TRUE(fixture.post(path + "/pause")["terminal"].is_null());
    const json paused =
        fixture.wait_for(job, [](const json& answer) { return answer["status"] == "paused"; });
    // Every file read so far is in the index while the job waits.
    EXPECT_EQ(paused["progress"]["stats"]["files"], 3);
    EXPECT_EQ(fixture.sounds_in(database), 3);
    // Steps for every other file: a paused job still reads none of them.
    fixture.jobs().grant_steps(9);
    // Time enough for a job that ignored the pause to use the steps it was just granted.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(fixture.get(path)["progress"]["stats"]["files"], 3);
    EXPECT_EQ(fixture.sounds_in(database), 3);

    // No further steps are granted here: the 9 given during the pause were kept, and with the
    // first 3 they cover all 12 files.
    fixture.post(path + "/resume");
    const json done = fixture.wait_terminal(job);
    EXPECT_EQ(done["terminal"]["payload"]["files"], 12);
    EXPECT_EQ(fixture.sounds_in(database), 12);
    // A control of a finished job answers how it ended.
    EXPECT_EQ(fixture.post(path + "/cancel")["terminal"]["event"], "scan.done");
}

TEST(SidecarScanJobs, CancelKeepsWhatWasIndexed) {
    ScanFixture fixture({.stepped = true});
    const auto database = fixture.create_database("Cancelled");
    const auto job = fixture.start({fixture.folder("Slow")}, database, "cancel")["jobId"];
    fixture.jobs().grant_steps(2);
    // Without this wait the cancel could arrive before both files were read, and the count of 2
    // below would not be certain.
    fixture.wait_for(job, [](const json& answer) { return answer["progress"]["index"] == 2; });
    // A job held for its next step is cancelled at once.
    fixture.post("/sound-library/scan/jobs/" + std::to_string(job.get<int>()) + "/cancel");
    const json answer = fixture.wait_terminal(job);
    EXPECT_EQ(answer["terminal"]["event"], "scan.cancelled");
    EXPECT_EQ(fixture.sounds_in(database), 2);
}

TEST(SidecarScanJobs, AnImportCutShortGoesOnAtTheNextStart) {
    ScanFixture fixture({.stepped = true});
    const auto database = fixture.create_database("Interrupted");
    const auto job = fixture.start({fixture.folder("Slow")}, database, "stop")["jobId"];
    fixture.jobs().grant_steps(3);
    fixture.wait_for(job, [](const json& answer) { return answer["progress"]["index"] == 3; });
    // Ends the jobs with the import at 3 of 12 files and no terminal event.
    fixture.stop_jobs();
    EXPECT_EQ(fixture.sounds_in(database), 3);

    // Started without `stepped`, so the rest runs freely. Nobody calls start() again: the same job
    // id is waited for, and its total of 12 includes the 3 files read before the stop.
    fixture.start_jobs({});
    const auto channel = std::make_shared<RecordingChannel>();
    const json done = fixture.wait_terminal(job);
    EXPECT_EQ(done["terminal"]["payload"]["files"], 12);
    EXPECT_EQ(fixture.sounds_in(database), 12);
}

TEST(SidecarScanJobs, FilesRenamedWhileAnImportWalksAreCountedOnceWhereTheyEndUp) {
    namespace fs = std::filesystem;
    ScanFixture fixture({.stepped = true});
    // A and B hold files of the same names and the same content, so neither can tell a moved file
    // from one already counted.
    write_tones(fixture.library() / "Moves" / "A", 6);
    write_tones(fixture.library() / "Moves" / "B", 6);
    const auto database = fixture.create_database("Moves");
    const auto job = fixture.start({fixture.folder("Moves")}, database, "moves")["jobId"];
    // Two entries: the first folder and its first file. The walk then waits for its next step.
    fixture.jobs().grant_steps(2);
    // Two steps but an index of 1: entering a folder uses a step without counting as a file.
    const json progress = fixture.wait_for(
        job, [](const json& answer) { return answer["progress"]["index"] == 1; })["progress"];
    // The file read is renamed, and the other folder's files move in beside it under new names.
    const fs::path first = progress["path"].get<std::string>();
    const fs::path here = first.parent_path();
    // The order in which a directory is walked is not fixed, so the path in the progress tells
    // which of the two folders came first.
    const fs::path other =
        here.filename() == "A" ? here.parent_path() / "B" : here.parent_path() / "A";
    fs::rename(first, here / ("Renamed " + first.filename().string()));
    for (const auto& entry : fs::directory_iterator(other)) {
        // The prefix keeps a moved "Tone 0.wav" from landing on the file of that name already
        // here. The folder ends with 12 files: 1 renamed, 5 untouched and 6 moved.
        fs::rename(entry.path(), here / ("Moved " + entry.path().filename().string()));
    }
    // More steps than the walk can use, so it is not held again before its end.
    fixture.jobs().grant_steps(100);
    const json done = fixture.wait_terminal(job);
    EXPECT_EQ(done["terminal"]["payload"]["files"], 12) << done.dump();
    // The renamed file was read under its old name and can be met again under the new one; counted
    // twice it would make 13.
    EXPECT_EQ(done["progress"]["total"], 12);
    // The index holds each file once, where it is now.
    std::set<std::string> on_disk;
    for (const auto& entry : fs::recursive_directory_iterator(fixture.library() / "Moves")) {
        if (entry.is_regular_file()) {
            on_disk.insert(fs::canonical(entry.path()).string());
        }
    }
    // Checks the test's own renames first: had one file replaced another, the counts after this
    // would prove nothing.
    EXPECT_EQ(on_disk.size(), 12u);
    EXPECT_EQ(fixture.sounds_in(database), 12);
    for (const auto& path : on_disk) {
        EXPECT_GT(fixture.store_sound_id(path), 0) << path;
    }
}

TEST(SidecarScanJobs, PipelineJobsAreListedWithStagesAndFailurePages) {
    // The options are given by position here, and the first one turns the pipeline on, as
    // "pipelineEnabled" confirms below.
    ScanFixture fixture({true, 0ms});
    const auto database = fixture.create_database("Pipeline");
    const json started = fixture.start({fixture.folder("Tones")}, database, "pipe");
    EXPECT_EQ(started["pipelineEnabled"], true);
    const auto id = started["jobId"].get<std::int64_t>();
    fixture.wait_terminal(id);

    const json list = fixture.get("/sound-library/imports");
    EXPECT_EQ(list["enabled"], true);
    ASSERT_EQ(list["jobs"].size(), 1U);
    const json& job = list["jobs"][0];
    // The single unreadable file is enough for this status; the rest of the import still went
    // through.
    EXPECT_EQ(job["status"], "completed_with_errors");
    EXPECT_EQ(job["databaseName"], "Pipeline");
    EXPECT_EQ(job["pipeline"]["scan_complete"], true);
    // Ready and blocked together make up the 7 files of Tones.
    EXPECT_EQ(job["pipeline"]["stages"]["dsp"]["ready"], 6);
    EXPECT_EQ(job["pipeline"]["stages"]["dsp"]["blocked"], 1);
    // The list's revision is never behind that of a job in it, so a client can compare this one
    // number to notice a change.
    EXPECT_GE(list["revision"].get<std::int64_t>(), job["revision"].get<std::int64_t>());

    const std::string errors = "/sound-library/imports/" + std::to_string(id) + "/errors";
    const json page = fixture.get(errors + "?cursor=0&limit=50");
    ASSERT_EQ(page["records"].size(), 1U);
    EXPECT_EQ(page["records"][0]["state"], "blocked");
    // One failure fits in a page of 50, so there is no next cursor, and a cursor of 1 lies past
    // the last record and gives an empty page. A limit of 0 is refused, not taken as an empty
    // page.
    EXPECT_TRUE(page["nextCursor"].is_null());
    EXPECT_TRUE(fixture.get(errors + "?cursor=1&limit=50")["records"].empty());
    EXPECT_EQ(fixture.call(http::verb::get, errors + "?limit=0").result_int(), 422);

    // A retry reads the failed file again (it still fails), and the job ends as before.
    const auto revision = list["revision"].get<std::int64_t>();
    fixture.post("/sound-library/imports/" + std::to_string(id) + "/retry");
    fixture.wait_terminal(id);
    const json again = fixture.get("/sound-library/imports");
    // The job ends with the same status as before, so the higher revision is what shows that the
    // retry did something.
    EXPECT_GT(again["revision"].get<std::int64_t>(), revision);
    EXPECT_EQ(again["jobs"][0]["status"], "completed_with_errors");
    // The sounds already imported are neither lost nor added a second time by the retry.
    EXPECT_EQ(fixture.sounds_in(database), 6);
}

} // namespace
} // namespace quillarby::sidecar
