// Renaming and removing sound databases through the routes, across a restart of the library.
#include "http/dispatcher.h"
#include "http/router.h"
#include "routes/all_routes.h"
#include "routes/sound_library.h"
#include "sound/sound_library.h"
#include "sound_fixtures.h"
#include "store/store.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The dispatcher expects this token and call() sends it as the bearer token, so one constant keeps
// the two in step.
constexpr const char* kSoundDatabaseRoutesToken = "database-token";

/// A running sound library over the given folders, behind the real router and dispatcher.
class RunningLibrary {
public:
    // Indexing is waited for here, so a test's first request already sees every sound that was on
    // disk. The library reports into notices_, and the routes share ownership of the library
    // through the shared pointer.
    RunningLibrary(Store& store, const std::vector<fs::path>& folders) {
        library_ = std::make_shared<SoundLibrary>(store, folders, notices_);
        library_->start_indexing();
        library_->wait_until_indexed();
        register_sound_library_routes(router_, library_);
    }

    // Hands the request straight to the dispatcher, without a socket or a server thread. The
    // content type is set only along with a body, so GET and DELETE calls go out without one.
    HttpResponse call(http::verb method, const std::string& target,
                      const std::string& body = {}) const {
        HttpRequest request{method, target, 11};
        request.set(http::field::authorization, std::string("Bearer ") + kSoundDatabaseRoutesToken);
        if (!body.empty()) {
            request.set(http::field::content_type, "application/json");
            request.body() = body;
        }
        // Derives the Content-Length from the body, so it has to come after the body is assigned.
        request.prepare_payload();
        return dispatcher_.handle(request);
    }

    // The status is not looked at. A body that is not JSON makes the parser throw, which fails the
    // test that asked.
    json get_json(const std::string& target) const {
        return json::parse(call(http::verb::get, target).body());
    }

    /// Database name by id, as listed.
    std::map<std::int64_t, std::string> names() const {
        std::map<std::int64_t, std::string> listed;
        const json answer = get_json("/sound-library/databases");
        for (const auto& database : answer["databases"]) {
            listed[database["id"].get<std::int64_t>()] = database["name"].get<std::string>();
        }
        return listed;
    }

    // Reads a single page of up to 100 records, ample for the fixture's three sounds. A set makes
    // the comparison independent of the result order.
    std::set<std::string> sound_names() const {
        std::set<std::string> shown;
        const json page = get_json("/sound-library/search?pageSize=100");
        for (const auto& record : page["records"]) {
            shown.insert(record["name"].get<std::string>());
        }
        return shown;
    }

    const std::vector<std::string>& notices() const { return notices_; }

private:
    // Members are destroyed in reverse order, so the notices outlive the library that reports into
    // them, and the router outlives the dispatcher built over it.
    std::vector<std::string> notices_;
    std::shared_ptr<SoundLibrary> library_;
    Router router_;
    Dispatcher dispatcher_{kSoundDatabaseRoutesToken, router_};
};

class SoundDatabaseRoutes : public ::testing::Test {
protected:
    // The sounds are written before start(), because that is where indexing runs. Alpha gets two
    // sounds, one of them in a subfolder, and Beta gets one.
    SoundDatabaseRoutes() {
        testing::write_sound(alpha() / "Door Slam.wav", {});
        testing::write_sound(alpha() / "Deep" / "Door Creak.wav", {});
        testing::write_sound(beta() / "Rain.wav", {});
        store_ = std::make_unique<Store>(dir_.path() / "sidecar.sqlite3", all_migrations());
        start();
    }

    // The last part of the path doubles as the database's first name, which is what id_of("Alpha")
    // relies on.
    fs::path alpha() const { return dir_.path() / "Alpha"; }
    fs::path beta() const { return dir_.path() / "Beta"; }

    /// Starts the library again on the same stored index, as a new sidecar would.
    void start() {
        // The old library is destroyed before the new one is built. Assigning alone would
        // construct the new one first and leave two libraries running over one store for a while.
        running_.reset();
        running_ = std::make_unique<RunningLibrary>(*store_, std::vector{alpha(), beta()});
    }

    // Ask again after start(): a reference kept from before it would dangle.
    const RunningLibrary& lib() const { return *running_; }

    // A missing name is recorded as a failure and answered with 0, an id the routes treat as
    // unknown, so the test can run on to its end.
    std::int64_t id_of(const std::string& name) const {
        for (const auto& [id, listed] : lib().names()) {
            if (listed == name) {
                return id;
            }
        }
        ADD_FAILURE() << "no database " << name;
        return 0;
    }

    // The id is text rather than a number, so that tests can put "abc" or "-1" in the path.
    HttpResponse rename(const std::string& id, const std::string& body) const {
        return lib().call(http::verb::put, "/sound-library/databases/" + id, body);
    }

    HttpResponse remove(const std::string& id) const {
        return lib().call(http::verb::delete_, "/sound-library/databases/" + id);
    }

private:
    // Declared first and so destroyed last, after the library and the store whose files lie in it.
    testing::TempDir dir_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<RunningLibrary> running_;
};

TEST_F(SoundDatabaseRoutes, RenameIsListedAndKeptAcrossARestart) {
    const auto id = id_of("Alpha");
    // The spaces around the name are there to be trimmed, while the one between the words has to
    // stay.
    const auto response = rename(std::to_string(id), R"({"name": "  Field Recordings  "})");
    ASSERT_EQ(response.result_int(), 200) << response.body();
    EXPECT_EQ(json::parse(response.body())["database"],
              (json{{"id", id}, {"name", "Field Recordings"}}));
    EXPECT_EQ(lib().names().at(id), "Field Recordings");

    // The folder on disk is still called Alpha, so the new name can only come back from the store.
    start();
    EXPECT_EQ(lib().names().at(id), "Field Recordings");
    EXPECT_EQ(lib().names().at(id_of("Beta")), "Beta");
}

// Names clash regardless of case, as "beta" does with "Beta" in the refused renames. The database
// being renamed must therefore be left out of that comparison.
TEST_F(SoundDatabaseRoutes, RenameToItsOwnNameInAnotherCaseIsAllowed) {
    const auto id = id_of("Alpha");
    const auto response = rename(std::to_string(id), R"({"name": "ALPHA"})");
    ASSERT_EQ(response.result_int(), 200) << response.body();
    EXPECT_EQ(lib().names().at(id), "ALPHA");
}

TEST_F(SoundDatabaseRoutes, RefusedRenamesAnswerAnErrorAndChangeNothing) {
    const auto alpha_id = std::to_string(id_of("Alpha"));
    struct Case {
        std::string label;
        std::string id;
        std::string body;
        int status;
        std::string text; // in the answer (the envelope's or the validation message), if given
    };
    // The statuses follow the kind of refusal: 422 for input that does not validate, 409 for a
    // name in use, 404 for a numeric id without a database. That puts 0 and -1 under 404, but
    // "abc" under 422.
    const std::vector<Case> cases = {
        {"blank name", alpha_id, R"({"name": " \t "})", 422, "The name cannot be empty."},
        {"empty name", alpha_id, R"({"name": ""})", 422, "The name cannot be empty."},
        {"taken name, other case", alpha_id, R"({"name": "beta"})", 409, "already exists"},
        {"overlong name", alpha_id, json{{"name", std::string(256, 'x')}}.dump(), 422,
         "The name is too long."},
        {"name not text", alpha_id, R"({"name": 5})", 422, ""},
        {"no name", alpha_id, R"({})", 422, ""},
        {"body not an object", alpha_id, R"(["Gamma"])", 422, ""},
        {"unknown id", "999", R"({"name": "Gamma"})", 404, "Sound database not found."},
        {"zero id", "0", R"({"name": "Gamma"})", 404, "Sound database not found."},
        {"negative id", "-1", R"({"name": "Gamma"})", 404, "Sound database not found."},
        {"id not a number", "abc", R"({"name": "Gamma"})", 422, ""},
    };
    const auto before = lib().names();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto response = rename(c.id, c.body);
        EXPECT_EQ(response.result_int(), c.status) << response.body();
        if (!c.text.empty()) {
            EXPECT_NE(response.body().find(c.text), std::string::npos) << response.body();
        }
        // Compared inside the loop, so a refused rename that still changed something is reported
        // under its own label.
        EXPECT_EQ(lib().names(), before);
    }
}

TEST_F(SoundDatabaseRoutes, TakenNameAnswersTheAlreadyExistsEnvelope) {
    const auto response = rename(std::to_string(id_of("Alpha")), R"({"name": "Beta"})");
    ASSERT_EQ(response.result_int(), 409);
    const auto body = json::parse(response.body());
    EXPECT_EQ(body["error"]["code"], "already_exists");
    EXPECT_EQ(body["error"]["message"], "A database named \"Beta\" already exists.");
}

TEST_F(SoundDatabaseRoutes, RemovalDropsTheIndexOnlyAndStaysAcrossARestart) {
    // Makes sure that all three sounds were indexed, or their absence after the removal would
    // prove nothing.
    ASSERT_EQ(lib().sound_names(),
              (std::set<std::string>{"Door Slam.wav", "Door Creak.wav", "Rain.wav"}));
    const auto id = id_of("Alpha");
    const auto response = remove(std::to_string(id));
    ASSERT_EQ(response.result_int(), 200) << response.body();
    EXPECT_EQ(lib().names(), (std::map<std::int64_t, std::string>{{id_of("Beta"), "Beta"}}));
    EXPECT_EQ(lib().sound_names(), std::set<std::string>{"Rain.wav"});
    EXPECT_EQ(lib()
                  .call(http::verb::get, "/sound-library/sources?databaseId=" + std::to_string(id))
                  .result_int(),
              404);
    // The audio files are all still there.
    EXPECT_TRUE(fs::exists(alpha() / "Door Slam.wav"));
    EXPECT_TRUE(fs::exists(alpha() / "Deep" / "Door Creak.wav"));

    // start() passes the Alpha folder again, so the removal must have been remembered in the
    // store. Otherwise Alpha would simply be indexed anew.
    start();
    EXPECT_EQ(lib().names(), (std::map<std::int64_t, std::string>{{id_of("Beta"), "Beta"}}));
    EXPECT_EQ(lib().sound_names(), std::set<std::string>{"Rain.wav"});
    // The list belongs to the library just started, so its one notice comes from this start and
    // not from the removal itself.
    ASSERT_EQ(lib().notices().size(), 1u);
    EXPECT_NE(lib().notices()[0].find("was removed"), std::string::npos);
}

TEST_F(SoundDatabaseRoutes, ScopedSearchesLeaveARemovedDatabaseOut) {
    const auto alpha_id = std::to_string(id_of("Alpha"));
    const auto beta_id = std::to_string(id_of("Beta"));
    ASSERT_EQ(remove(alpha_id).result_int(), 200);
    // A removed id among several is skipped rather than refused, so Beta's sound is still found.
    // Asked for alone, the removed id gives an empty result, where the sources route answers 404.
    const auto page =
        lib().get_json("/sound-library/search?databaseIds=" + alpha_id + "&databaseIds=" + beta_id);
    ASSERT_EQ(page["records"].size(), 1u);
    EXPECT_EQ(page["records"][0]["name"], "Rain.wav");
    EXPECT_EQ(lib().get_json("/sound-library/search?databaseId=" + alpha_id)["total"], 0);
}

TEST_F(SoundDatabaseRoutes, ARemovedOrUnknownDatabaseCannotBeRemovedOrRenamed) {
    const auto id = std::to_string(id_of("Alpha"));
    ASSERT_EQ(remove(id).result_int(), 200);
    // Covers an id that was once valid, one that was not handed out, and zero. All three must look
    // alike to the caller.
    for (const auto& target : {id, std::string("999"), std::string("0")}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(remove(target).result_int(), 404);
        EXPECT_EQ(rename(target, R"({"name": "Gamma"})").result_int(), 404);
    }
    EXPECT_EQ(remove("abc").result_int(), 422);
    EXPECT_EQ(lib().names().size(), 1u);
}

// The check for a taken name must count only databases that still exist, not the remembered
// removal.
TEST_F(SoundDatabaseRoutes, ARemovedDatabasesNameIsFreeAgain) {
    ASSERT_EQ(remove(std::to_string(id_of("Beta"))).result_int(), 200);
    const auto response = rename(std::to_string(id_of("Alpha")), R"({"name": "Beta"})");
    EXPECT_EQ(response.result_int(), 200) << response.body();
}

} // namespace
} // namespace quillarby::sidecar
