// UCS: the built-in table, the local matcher, and the catalog and job routes over a small library.
#include "routes/ucs.h"
#include "sound_library_fixture.h"
#include "ucs/csv_records.h"
#include "ucs/ucs_job_store.h"
#include "ucs/ucs_jobs.h"
#include "ucs/ucs_matcher.h"
#include "ucs/ucs_table.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;
using Records = std::vector<std::vector<std::string>>;

// Quotes protect commas and line breaks, and a doubled quote inside them stands for one. A record
// ends at \n, at \r\n or at the end of the text. A final line break adds no empty record, yet
// empty fields count: "a,," has three.
TEST(UcsCsv, ReadsRecords) {
    const std::vector<std::pair<std::string, Records>> cases = {
        {"a,b\n", {{"a", "b"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\r\nz,w", {{"x, y", "say \"hi\""}, {"z", "w"}}},
        {"\"two\nlines\",z", {{"two\nlines", "z"}}},
        {"a,,\n", {{"a", "", ""}}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(csv_records(text), expected) << text;
    }
}

// Pins the size of the built-in table, so a lost or doubled row shows up.
TEST(UcsTable, HoldsThePublishedRows) {
    const auto& table = ucs_table();
    ASSERT_EQ(table.size(), 753u);
    std::set<std::string> categories;
    std::set<std::string> subcategories;
    for (const auto& row : table) {
        categories.insert(row.category);
        subcategories.insert(row.subcategory);
        EXPECT_FALSE(row.synonyms.empty()) << row.catid;
    }
    EXPECT_EQ(categories.size(), 82u);
    // Fewer than the 753 rows because the set holds bare names, and the same subcategory name
    // occurs under more than one category.
    EXPECT_EQ(subcategories.size(), 453u);
    const UcsRow& first = table.front();
    EXPECT_EQ(first.category, "AIR");
    EXPECT_EQ(first.subcategory, "BLOW");
    EXPECT_EQ(first.catid, "AIRBlow");
    EXPECT_EQ(first.cat_short, "AIR");
    // A comma within the explanation must stay part of the text and not split the field.
    EXPECT_NE(first.explanation.find(','), std::string::npos);
    EXPECT_EQ(first.synonyms.front(), "Aerate");
}

// Of the lines given, the header and the two-field row are dropped, which leaves one row. Its
// synonyms are split at commas, trimmed, and blank ones left out: " Puff ,Gust,, " becomes Puff
// and Gust.
TEST(UcsTable, SkipsShortRowsAndAByteOrderMark) {
    // The literal is broken after the byte order mark because a hex escape swallows every hex
    // digit after it, and the C of Category is one.
    const auto rows =
        parse_ucs_table("\xEF\xBB\xBF"
                        "Category,SubCategory,CatID,CatShort,Explanations,Synonyms\r\n"
                        "AIR,BLOW,AIRBlow,AIR,Blows,\" Puff ,Gust,, \"\r\n"
                        "BROKEN,ROW\r\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].synonyms, (std::vector<std::string>{"Puff", "Gust"}));
}

// Words are split at spaces and punctuation, ASCII letters are lowered and a plural s is dropped,
// so Doors becomes door. Digits stay as words.
TEST(UcsMatcher, SplitsWords) {
    EXPECT_EQ(ucs_words("Doors_Wood-Slams 02"),
              (std::vector<std::string>{"door", "wood", "slam", "02"}));
    // Glass and gas keep their s, so not every final s is cut. The bytes of É pass unchanged while
    // the ASCII letters after it are lowered; the literal is broken before "clat" because c is a
    // hex digit.
    EXPECT_EQ(ucs_words("Glass gas  ÉCLAT"), (std::vector<std::string>{"glass", "gas",
                                                                       "\xC3\x89"
                                                                       "clat"}));
}

TEST(UcsMatcher, MatchesNamesAndTexts) {
    const UcsMatcher matcher(ucs_table());
    struct Case {
        // The name comes first, then the further texts about the sound.
        SoundTexts sound;
        std::string catid; // empty: no match
    };
    // The rows go from the clearest evidence to the weakest: a CatID at the start of the name, in
    // either case, then words of the name, then the other texts. "Take 12" says nothing about the
    // sound, so the dog in its description decides; without a description there is no match. Words
    // such as stereo, edit, mono or misc must not produce one either.
    const std::vector<Case> cases = {
        {{"DOORWood_Slam Heavy_ACME_01", {}}, "DOORWood"},
        {{"doorwood_slam", {}}, "DOORWood"},
        {{"Door Wood Slam", {}}, "DOORWood"},
        {{"Glass Break Bottle", {}}, "GLASBrk"},
        {{"Footsteps Human Gravel", {}}, "FEETHmn"},
        {{"Wind Gust 03", {}}, "WINDGust"},
        // Rows that tie give way to the category's general row.
        {{"Rain Heavy", {}}, "RAIN"},
        {{"Footsteps Gravel", {}}, "FEETHmn"},
        {{"Take 12", {"a dog barking at the gate", ""}}, "ANMLDog"},
        {{"Take 12", {}}, ""},
        {{"Stereo Edit Final", {"mono copy"}}, ""},
        {{"Misc 01", {"misc"}}, ""},
    };
    for (const auto& [sound, catid] : cases) {
        const auto match = matcher.match(sound);
        if (catid.empty()) {
            // The message is only evaluated when the expectation fails, that is when there is a
            // match to dereference.
            EXPECT_FALSE(match) << sound.name << " matched " << match->row->catid;
            continue;
        }
        // Has to stop the test here, since the next lines dereference the match.
        ASSERT_TRUE(match) << sound.name;
        EXPECT_EQ(match->row->catid, catid) << sound.name;
        EXPECT_GT(match->confidence, 0.0);
        EXPECT_LE(match->confidence, 1.0);
    }
}

// A confidence of exactly 1 is kept for names that carry the CatID itself. Matching the same row
// through its words must stay below it.
TEST(UcsMatcher, IsSureOnlyOfACatIdName) {
    const UcsMatcher matcher(ucs_table());
    EXPECT_EQ(matcher.match({"DOORWood_Slam", {}})->confidence, 1.0);
    EXPECT_LT(matcher.match({"Door Wood Slam", {}})->confidence, 1.0);
}

// Runs the UCS routes over a small sound library. A test first picks how jobs advance, by pace or
// by granted steps, and this creates the runner and registers the routes. Requests then go through
// the library fixture, while the jobs pointer lets a test wait for the worker or look at a record
// directly.
class UcsRoutes : public ::testing::Test {
protected:
    testing::SoundLibraryFixture lib;
    // Null until use_pace, use_steps or use_options has run.
    std::shared_ptr<UcsJobs> jobs;

    /// Adds the routes over a job runner that waits `pace` before each sound; once per test.
    void use_pace(std::chrono::milliseconds pace) { use_options({.pace = pace}); }
    /// Adds the routes over a job runner whose every sound waits for a granted step.
    void use_steps() { use_options({.stepped = true}); }
    void use_options(UcsJobs::Options options) {
        // The fixture owns the library; the jobs only borrow it.
        std::shared_ptr<SoundLibrary> borrowed(&lib.library(), [](SoundLibrary*) {});
        // Created before the registration, which hands the same runner to the routes; the tests
        // and the routes thus see the same jobs.
        jobs = std::make_shared<UcsJobs>(borrowed, options);
        register_ucs_routes(lib.router(), jobs);
    }

    // Parses each answer as JSON, refusals included, so an answer that is not JSON throws and
    // fails the test.
    std::pair<int, json> post(const std::string& target, const std::string& body = {}) {
        const auto response = lib.call(http::verb::post, target, body);
        return {static_cast<int>(response.result_int()), json::parse(response.body())};
    }

    std::pair<int, json> start(const json& body) {
        return post("/sound-library/ucs/jobs", body.dump());
    }

    // Asks the route for the id instead of assuming a number; the first database listed is the one
    // the tests classify.
    std::int64_t database_id() {
        return lib.get_json("/sound-library/databases")["databases"][0]["id"].get<std::int64_t>();
    }

    // Keeps two cases apart: an empty string is a sound without a category, "(missing)" is a name
    // that no row has. A misspelt name thus cannot pass for an unclassified sound.
    std::string catid_of(const std::string& name) {
        return lib.store().with([&](Database& db) {
            auto select =
                db.prepare("SELECT ifnull(ucs_catid, '') FROM sound_assets WHERE name = ?1");
            select.bind(1, name);
            return select.step() ? select.column_text(0) : std::string("(missing)");
        });
    }

    // Polls up to 500 times at 10 ms, so about five seconds, because the worker changes the status
    // on its own time. The id must be known, as the result of find is dereferenced. FAIL leaves
    // only this helper; the calling test goes on.
    void wait_for_status(const std::string& id, const std::string& status) {
        for (int i = 0; i < 500; ++i) {
            if (jobs->find(id)->status == status) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "job " << id << " never became " << status;
    }
};

TEST_F(UcsRoutes, ServesTheCatalog) {
    use_pace(std::chrono::milliseconds(0));
    const auto catalog = lib.get_json("/sound-library/ucs/catalog");
    EXPECT_EQ(catalog["version"], "8.2.1");
    ASSERT_EQ(catalog["categories"].size(), 82u);
    // Adds up the entries of each category, so the sum is the 753 rows of the table and not the
    // 453 distinct names.
    std::size_t subcategories = 0;
    for (const auto& category : catalog["categories"]) {
        EXPECT_EQ(category["explanation"], "");
        subcategories += category["subcategories"].size();
    }
    EXPECT_EQ(subcategories, 753u);
    EXPECT_EQ(catalog["categories"][0]["subcategories"][0]["catid"], "AIRBlow");
    EXPECT_EQ(catalog["categories"][0]["subcategories"][0]["cat_short"], "AIR");
}

TEST_F(UcsRoutes, RefusesBadStarts) {
    use_pace(std::chrono::milliseconds(0));
    const auto id = database_id();
    struct Case {
        std::string body;
        int status;
        // Searched for anywhere in the answer. An empty part is found in every text, so for those
        // rows only the status counts.
        std::string message_part;
    };
    // The hybrid row is well formed and gets 400 because no LLM is configured, while an unknown
    // mode is a 422. Ids must be a non-empty list of positive integers, so the string "1" and the
    // number 0 are refused alike. An id that is valid but unknown, here id + 100, gives 404.
    const std::vector<Case> cases = {
        {json{{"databaseIds", {id}}, {"mode", "hybrid"}}.dump(), 400, "Configure an LLM"},
        {json{{"databaseIds", {id}}, {"mode", "cloud"}}.dump(), 422, "'local' or 'hybrid'"},
        {json{{"mode", "local"}}.dump(), 422, ""},
        {json{{"databaseIds", json::array()}}.dump(), 422, "at least 1"},
        {json{{"databaseIds", {"1"}}}.dump(), 422, "positive integer"},
        {json{{"databaseIds", {0}}}.dump(), 422, "positive integer"},
        {json{{"databaseIds", {id + 100}}}.dump(), 404, "not found"},
        {"[1]", 422, ""},
        {"not json", 422, ""},
    };
    for (const auto& [body, status, part] : cases) {
        const auto [code, answer] = post("/sound-library/ucs/jobs", body);
        EXPECT_EQ(code, status) << body;
        EXPECT_NE(answer.dump().find(part), std::string::npos) << body << " → " << answer.dump();
    }
    // None of the refused starts may leave a job behind.
    EXPECT_FALSE(jobs->active());
    EXPECT_EQ(lib.get_json("/sound-library/ucs/jobs/active")["job"], nullptr);
}

TEST_F(UcsRoutes, ClassifiesADatabaseAndTheCountsChange) {
    use_pace(std::chrono::milliseconds(0));
    const auto id = database_id();
    // No sound has a category at first, so whatever the facet lists later was written by the job.
    EXPECT_TRUE(lib.get_json("/sound-library/facets?field=ucsCatid")["values"].empty());

    const auto [code, answer] = start({{"databaseIds", {id}}, {"mode", "local"}});
    ASSERT_EQ(code, 200) << answer.dump();
    const std::string job_id = answer["job"]["id"];
    // The total is already known in the answer to the start, before the sounds have been worked
    // through.
    EXPECT_EQ(answer["job"]["total"], 6);
    EXPECT_EQ(answer["job"]["database_ids"], json::array({id}));
    EXPECT_EQ(answer["job"]["database_names"], json::array({"library"}));
    // The start answers while the job runs in the background; the record and the categories are
    // final only after this.
    jobs->wait_until_idle();

    const auto job = lib.get_json("/sound-library/ucs/jobs/" + job_id)["job"];
    EXPECT_EQ(job["status"], "completed");
    EXPECT_EQ(job["processed"], 6);
    // With no failures, each processed sound is either classified or skipped, so the two add up to
    // the total.
    EXPECT_EQ(job["classified"].get<int>() + job["skipped"].get<int>(), 6);
    EXPECT_EQ(job["failed"], 0);
    EXPECT_EQ(catid_of("Door Wood Slam.wav"), "DOORWood");
    EXPECT_EQ(catid_of("Rain Heavy.flac"), "RAIN");

    // The facet counts and the review search see the written categories.
    const auto facets = lib.get_json("/sound-library/facets?field=ucsCatid")["values"];
    // Summed over all categories, the facet has to count each classified sound exactly once.
    std::int64_t counted = 0;
    for (const auto& value : facets) {
        counted += value["count"].get<std::int64_t>();
    }
    EXPECT_EQ(counted, job["classified"].get<std::int64_t>());
    // Categories written by a local job carry the source local_clap, so filtering on it must find
    // as many sounds as the job classified.
    const auto review = lib.get_json("/sound-library/search?pageSize=100&filters=" +
                                     testing::encode(R"({"ucsSource":{"values":["local_clap"]}})"));
    EXPECT_EQ(review["total"], job["classified"]);
    EXPECT_EQ(lib.get_json("/sound-library/ucs/jobs/active")["job"], nullptr);

    // A second job only looks at the sounds still without a category.
    const auto again = start({{"databaseIds", {id}}});
    // The body names no mode and is still accepted. If the first job had classified four of the
    // six sounds, this one would have a total of two.
    ASSERT_EQ(again.first, 200);
    EXPECT_EQ(again.second["job"]["total"], job["skipped"]);
}

TEST_F(UcsRoutes, PausesResumesAndKeepsAUsersCategory) {
    // Without a granted step the job cannot process a sound, so the pause is sure to come before
    // the first one.
    use_steps();
    const auto id = database_id();
    const std::string job_id = start({{"databaseIds", {id}}}).second["job"]["id"];
    const auto paused = post("/sound-library/ucs/jobs/" + job_id + "/pause");
    EXPECT_EQ(paused.first, 200);
    // The request only asks for the pause; the worker reaches "paused" later, hence the wait
    // below.
    EXPECT_EQ(paused.second["job"]["status"], "pausing");
    wait_for_status(job_id, "paused");
    // Steps for every sound: a paused job still takes none.
    jobs->grant_steps(6);
    // Gives a job that wrongly goes on while paused the time to show it in its count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(jobs->find(job_id)->processed, 0);

    // Another start waits for this job.
    const auto refused = start({{"databaseIds", {id}}});
    EXPECT_EQ(refused.first, 409);
    EXPECT_EQ(refused.second["error"]["message"], "A UCS job is already active.");
    EXPECT_EQ(lib.get_json("/sound-library/ucs/jobs/active")["job"]["id"], job_id);

    // A category the user gives meanwhile stays.
    lib.store().with([](Database& db) {
        // Differs on purpose from DOORWood, which the matcher gives this name, so the last check
        // can tell a kept category from an overwritten one.
        db.exec("UPDATE sound_assets SET ucs_catid = 'DOORMetl' WHERE name = 'Door Wood Slam.wav'");
    });
    EXPECT_EQ(post("/sound-library/ucs/jobs/" + job_id + "/resume").second["job"]["status"],
              "running");
    // The six steps granted during the pause are still unspent and carry the resumed job to its
    // end; without them this would wait forever.
    jobs->wait_until_idle();
    const auto job = *jobs->find(job_id);
    EXPECT_EQ(job.status, "completed");
    // The sound with the user's category still counts as processed, although its category is left
    // alone.
    EXPECT_EQ(job.processed, 6);
    EXPECT_EQ(catid_of("Door Wood Slam.wav"), "DOORMetl");
}

TEST_F(UcsRoutes, CancelKeepsWhatWasSaved) {
    use_steps();
    const std::string job_id = start({{"databaseIds", {database_id()}}}).second["job"]["id"];
    // Two steps for six sounds: the job stops before the third, so the cancel finds it under way
    // with a known count.
    jobs->grant_steps(2);
    // Waits at most about ten seconds. When the time runs out nothing fails here; the check of
    // processed further down does.
    for (int i = 0; i < 2000 && jobs->find(job_id)->processed < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto cancelled = post("/sound-library/ucs/jobs/" + job_id + "/cancel");
    EXPECT_EQ(cancelled.first, 200);
    // As with a pause, the answer shows the request taken, and the final status comes from the
    // worker. The cancel has to reach a worker that is waiting for a step.
    EXPECT_EQ(cancelled.second["job"]["status"], "cancelling");
    jobs->wait_until_idle();
    const auto job = *jobs->find(job_id);
    EXPECT_EQ(job.status, "cancelled");
    EXPECT_EQ(job.processed, 2);
    const auto saved = lib.store().with([](Database& db) {
        // Counts what is really in the table. It is compared with classified and not with
        // processed, since a skipped sound keeps its NULL.
        auto count = db.prepare("SELECT count(*) FROM sound_assets WHERE ucs_catid IS NOT NULL");
        count.step();
        return count.column_int64(0);
    });
    EXPECT_EQ(saved, job.classified);

    // A finished job: cancel answers it as it is, pause and resume are refused.
    EXPECT_EQ(post("/sound-library/ucs/jobs/" + job_id + "/cancel").second["job"]["status"],
              "cancelled");
    EXPECT_EQ(post("/sound-library/ucs/jobs/" + job_id + "/pause").first, 409);
    EXPECT_EQ(post("/sound-library/ucs/jobs/" + job_id + "/resume").first, 409);
}

// Each UcsJobs stands for one run of the sidecar, and the end of its scope for the shutdown.
// Records and categories pass from one run to the next through the store of the shared library.
TEST_F(UcsRoutes, KeepsJobRecordsAcrossARestart) {
    std::shared_ptr<SoundLibrary> borrowed(&lib.library(), [](SoundLibrary*) {});
    const std::vector<std::int64_t> ids{database_id()};
    std::string finished_id;
    std::string interrupted_id;
    {
        // The wait of 300 ms comes before each sound, so the pause and the shutdown arrive before
        // the first is classified. The next run relies on this, as it expects all six sounds to be
        // open still.
        UcsJobs before(borrowed, UcsJobs::Options{std::chrono::milliseconds(300)});
        // std::get throws if the start was refused, which ends the test at once.
        interrupted_id = std::get<UcsJobRecord>(before.start(ids, "local")).id;
        before.control(interrupted_id, UcsJobAction::Pause);
        // The sidecar stops while the job is under way.
    }
    {
        // This start succeeds only if the interrupted job no longer counts as active.
        UcsJobs before(borrowed, UcsJobs::Options{std::chrono::milliseconds(0)});
        finished_id = std::get<UcsJobRecord>(before.start(ids, "local")).id;
        before.wait_until_idle();
    }
    // A record left under way (the sidecar was killed) reads as cancelled.
    UcsJobRecord killed;
    killed.id = "ucs-killed-1";
    killed.status = "running";
    killed.total = 6;
    killed.processed = 2;
    // Written straight to the store, because a killed process gets no chance to close its job,
    // whereas the runner above ends through its destructor.
    save_ucs_job(lib.store(), killed);

    // This runner has started no job itself, so whatever it finds was read from the store.
    const UcsJobs after(borrowed, UcsJobs::Options{});
    const auto finished = after.find(finished_id);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->status, "completed");
    EXPECT_EQ(finished->processed, 6);
    EXPECT_EQ(finished->database_ids, ids);
    const auto interrupted = after.find(interrupted_id);
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(interrupted->status, "cancelled");
    EXPECT_EQ(interrupted->message, "Stopped when the sidecar closed; saved results kept.");
    const auto was_killed = after.find("ucs-killed-1");
    ASSERT_TRUE(was_killed);
    EXPECT_EQ(was_killed->status, "cancelled");
    // Only the status and the message are replaced; the progress that was saved stays.
    EXPECT_EQ(was_killed->processed, 2);
    EXPECT_EQ(was_killed->message, "Stopped when the sidecar closed; saved results kept.");
    EXPECT_FALSE(after.active());
}

// An unknown action is a 404 here even for a job that exists, where the tools routes answer 422.
TEST_F(UcsRoutes, AnswersUnknownJobsAndActionsWith404) {
    use_pace(std::chrono::milliseconds(0));
    EXPECT_EQ(lib.get("/sound-library/ucs/jobs/nope").result_int(), 404u);
    EXPECT_EQ(post("/sound-library/ucs/jobs/nope/pause").first, 404);
    const std::string job_id = start({{"databaseIds", {database_id()}}}).second["job"]["id"];
    // Holds whether or not the job has already finished; a known action such as pause on a
    // finished job would give 409.
    EXPECT_EQ(post("/sound-library/ucs/jobs/" + job_id + "/explode").first, 404);
    // Lets the job end before the fixture and its library are taken down.
    jobs->wait_until_idle();
}

} // namespace
} // namespace quillarby::sidecar
