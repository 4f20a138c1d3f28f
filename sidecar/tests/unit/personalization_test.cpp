/*
 * Drives the personalization routes against a real database file in a temporary directory. The
 * fixture's open() joins a router, a store and a dispatcher, and the tests send their requests
 * through call(). Because the directory outlives the store, a second open() plays a restart: what
 * the next answers show must have come from the database file. The tests cover the learning
 * switch, its default, its lasting and the bodies it refuses.
 */
#include "dispatch_json.h"
#include "http/dispatcher.h"
#include "joined_migrations.h"
#include "routes/personalization.h"
#include "store/core_schema.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;

constexpr const char* kPersonalizationToken = "learning-token";

class SidecarPersonalization : public ::testing::Test {
protected:
    SidecarPersonalization() { open(); }

    void open() {
        const auto all =
            testing::joined_migrations({core_migrations(), personalization_route_migrations()});
        router_ = std::make_unique<Router>();
        // The old store must be gone first: the assignment below would build the new one on the
        // same file before it destroyed the old.
        store_.reset();
        store_ = std::make_unique<Store>(dir_.path() / kDatabaseFileName, all);
        RouteContext context{*router_, streams_, *store_, config_};
        register_personalization_routes(context);
        dispatcher_ = std::make_unique<Dispatcher>(kPersonalizationToken, *router_);
    }

    std::pair<http::status, json> call(http::verb method, const std::string& target,
                                       const std::string& body = {}) {
        return testing::dispatch_json(*dispatcher_, kPersonalizationToken, method, target, body);
    }

    testing::TempDir dir_;
    SidecarConfig config_;
    WsRegistry streams_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

TEST_F(SidecarPersonalization, LearningStartsOnAndTheSwitchIsKeptAcrossARestart) {
    const auto [status, first] = call(http::verb::get, "/chat/personalization");
    ASSERT_EQ(status, http::status::ok);
    EXPECT_EQ(first["settings"]["enabled"], true);
    EXPECT_EQ(first["settings"]["paused"], false);
    EXPECT_TRUE(first["settings"]["profileId"].is_string());
    EXPECT_EQ(first["stats"]["effectiveSelections"], 0);

    const auto [put_status, off] =
        call(http::verb::put, "/chat/personalization/settings", R"({"enabled": false})");
    ASSERT_EQ(put_status, http::status::ok);
    EXPECT_EQ(off["settings"]["enabled"], false);
    EXPECT_EQ(off["settings"]["paused"], true);
    EXPECT_EQ(off["settings"]["profileId"], first["settings"]["profileId"]);

    open();
    // Compares the whole answer, so the profile id and the stats must survive the restart too, and
    // the PUT must answer in the GET's form.
    EXPECT_EQ(call(http::verb::get, "/chat/personalization").second, off);
}

TEST_F(SidecarPersonalization, RefusesASwitchThatIsNoBoolean) {
    // In turn: the key is missing, its value is a string, the body is an array, the body is no
    // JSON.
    for (const char* body : {R"({})", R"({"enabled": "yes"})", R"([true])", "not json"}) {
        const auto [status, answer] = call(http::verb::put, "/chat/personalization/settings", body);
        EXPECT_EQ(status, http::status::unprocessable_entity) << body;
        EXPECT_TRUE(answer["detail"].is_array()) << body;
    }
    // A refused body must leave the default untouched.
    EXPECT_EQ(call(http::verb::get, "/chat/personalization").second["settings"]["enabled"], true);
}

} // namespace
} // namespace quillarby::sidecar
