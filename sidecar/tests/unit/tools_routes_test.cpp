/*
 * Sends requests for the tools routes through a Dispatcher and checks the status and the JSON body
 * of each answer. The fixture registers the routes with the test switch on, which adds a route
 * that grants steps to install jobs, so a test decides when a job may go on. One test walks a
 * package from install through a refused second install to removal. A table of bad requests covers
 * the error shapes, and a last test without the fixture checks that the step route is absent when
 * the switch is off.
 */
#include "dispatch_json.h"
#include "http/dispatcher.h"
#include "routes/tools.h"
#include "tools_manager_fixture.h"

namespace quillarby::sidecar {
namespace {

using nlohmann::json;

constexpr const char* kToolsRoutesToken = "tools-token";

class SidecarToolsRoutes : public testing::ToolsManagerFixture {
protected:
    // The base SetUp runs first because manager_ belongs to the base fixture and its pointer is
    // taken here. The final true adds /test/tools/steps.
    void SetUp() override {
        ToolsManagerFixture::SetUp();
        // The routes share the fixture's manager without owning it.
        register_tools_routes(router_, std::shared_ptr<ToolsManager>(manager_.get(), [](auto*) {}),
                              true);
    }

    // Passes the same token the dispatcher was built with, so the answers come from the routes and
    // not from a token mismatch. An empty body serves for GET, DELETE and the job actions.
    std::pair<http::status, json> call(http::verb method, const std::string& target,
                                       const std::string& body = {}) {
        return testing::dispatch_json(dispatcher_, kToolsRoutesToken, method, target, body);
    }

    // Declared before dispatcher_, which takes it while being constructed. The routes are added
    // later, in SetUp, so the dispatcher has to see this very router and not an earlier copy.
    Router router_;
    Dispatcher dispatcher_{kToolsRoutesToken, router_};
};

TEST_F(SidecarToolsRoutes, AnswersBadInputWithTheEnvelopeOrAValidationError) {
    const struct {
        http::verb method;
        std::string target;
        std::string body;
        http::status status;
        // Where to look for this depends on the status: for 404 it is error.code, for 422 the last
        // element of the first issue's loc. Empty means that no field is named. The "explode" row
        // uses a missing job yet expects 422, so the action is checked before the job is looked
        // up.
        std::string code;
    } cases[] = {
        {http::verb::post, "/tools/installations", R"({"packageId":"nobody","version":"1"})",
         http::status::not_found, "not_found"},
        {http::verb::post, "/tools/installations", R"({"packageId":"alpha","version":"0.0.1"})",
         http::status::not_found, "not_found"},
        {http::verb::post, "/tools/jobs/job-missing/pause", "", http::status::not_found,
         "not_found"},
        {http::verb::post, "/tools/installations/inst-missing/verify", "", http::status::not_found,
         "not_found"},
        {http::verb::delete_, "/tools/installations/inst-missing", "", http::status::not_found,
         "not_found"},
        {http::verb::post, "/tools/jobs/job-missing/explode", "",
         http::status::unprocessable_entity, "action"},
        {http::verb::post, "/tools/installations/inst-missing/reinstall", "",
         http::status::unprocessable_entity, "action"},
        {http::verb::post, "/tools/installations", R"({"version":"1"})",
         http::status::unprocessable_entity, "packageId"},
        {http::verb::post, "/tools/installations", R"({"packageId":"alpha","version":""})",
         http::status::unprocessable_entity, "version"},
        {http::verb::post, "/tools/installations", R"([1])", http::status::unprocessable_entity,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " " + c.body);
        const auto [status, body] = call(c.method, c.target, c.body);
        EXPECT_EQ(status, c.status);
        // Branches on the received status, because EXPECT_EQ lets the loop go on after a mismatch
        // and the two kinds of answer have different shapes.
        if (status == http::status::not_found) {
            EXPECT_EQ(body["error"]["code"], c.code);
        } else if (!c.code.empty()) {
            EXPECT_EQ(body["detail"][0]["loc"].back(), c.code);
        } else {
            // The body [1] is valid JSON but not an object, so there is no field to expect; only
            // the list of issues is required.
            EXPECT_TRUE(body["detail"].is_array());
        }
    }
}

// The install job stays in progress until steps are granted, which makes the conflict certain
// instead of a matter of timing.
TEST_F(SidecarToolsRoutes, InstallsRefusesASecondTaskAndUninstalls) {
    const auto [created, job] = call(http::verb::post, "/tools/installations",
                                     R"({"packageId":"alpha","version":"1.0.0"})");
    ASSERT_EQ(created, http::status::ok);
    const std::string id = job["jobId"];

    // A conflict carries an object under "detail", unlike the "error" envelope of a 404 and the
    // issue array of a 422.
    const auto [conflict, refusal] = call(http::verb::post, "/tools/installations",
                                          R"({"packageId":"alpha","version":"1.0.0"})");
    EXPECT_EQ(conflict, http::status::conflict);
    EXPECT_EQ(refusal["detail"]["code"], "job_in_progress");

    // A negative count is refused and must not release the waiting job.
    EXPECT_EQ(call(http::verb::post, "/test/tools/steps", R"({"count":-1})").first,
              http::status::unprocessable_entity);
    // More steps than the install needs, so the job can run to its end without a second grant.
    EXPECT_EQ(call(http::verb::post, "/test/tools/steps", R"({"count":100})").first,
              http::status::ok);
    // Granting steps only lets the job go on; its end has to be awaited before the list is read.
    wait_for_state(id, "completed");
    EXPECT_EQ(call(http::verb::get, "/tools/jobs").second["jobs"][0]["state"], "completed");

    const auto [listed, answer] = call(http::verb::get, "/tools/installations");
    // An assertion and not an expectation, since element 0 is read on the next line.
    ASSERT_EQ(answer["installations"].size(), 1u);
    const std::string installation = answer["installations"][0]["installationId"];
    const auto [removed, nothing] =
        call(http::verb::delete_, "/tools/installations/" + installation);
    EXPECT_EQ(removed, http::status::ok);
    EXPECT_EQ(nothing, json::object());
    // Removal has to show in the catalog too: the package is still offered, but without an
    // installation.
    EXPECT_EQ(call(http::verb::get, "/tools/catalog").second["packages"][0]["installationStatus"],
              "not_managed");
}

// Stands outside the fixture because that one registers the routes with the switch on. It asks the
// router directly, so no token or dispatcher is involved.
TEST(SidecarToolsRoutesWithoutTestSwitch, HasNoStepRoute) {
    // Declared first and so destroyed last, after the store and the manager whose paths lie inside
    // it.
    testing::TempDir dir;
    Store store(dir.path() / "db.sqlite3", tools_migrations());
    std::vector<std::string> notices;
    ToolsOptions options;
    options.tools_dir = dir.path() / "tools";
    auto manager = std::make_shared<ToolsManager>(store, options, notices);
    Router router;
    register_tools_routes(router, manager, false);
    EXPECT_TRUE(std::holds_alternative<Router::NoMatch>(
        router.match(http::verb::post, "/test/tools/steps")));
    // Shows that the routes were registered at all; an empty router would pass the check above as
    // well.
    EXPECT_TRUE(
        std::holds_alternative<Router::Match>(router.match(http::verb::get, "/tools/catalog")));
}

} // namespace
} // namespace quillarby::sidecar
