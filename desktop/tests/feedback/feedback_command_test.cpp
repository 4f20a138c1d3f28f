/*
 * Tests the feedback command through a real `HostCore` on fake platform services, with recording
 * clients in place of the network. An invocation queues a task in the manual runner, and the
 * fixture runs it and collects the answers. The last test needs no fixture: it checks how the
 * endpoint is chosen from the embedded configuration, the environment and the kind of build.
 */
#include "../fakes.h"
#include "embedded_config.h"
#include "feedback_command.h"
#include "feedback_endpoint.h"
#include "host_core.h"
#include "recording_https_client.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::feedback {
namespace {

class FeedbackCommand : public ::testing::Test {
protected:
    // The body runs after all members are built, so `clients` is ready here although it is
    // declared after `core`.
    FeedbackCommand() {
        register_feedback_command(
            core, FeedbackSettings{"https://feedback.example.test/feedback", clients.factory()});
    }

    /// Invokes the command and runs its task; the answers it got.
    std::vector<CommandOutcome> invoke(nlohmann::json args) {
        std::vector<CommandOutcome> answers;
        core.invoke({"main", true}, "send_feedback", std::move(args),
                    [&](CommandOutcome outcome) { answers.push_back(outcome); });
        // Holds for bad arguments as well: their error also comes from the task, not from the call
        // itself.
        EXPECT_TRUE(answers.empty()) << "answered before its task ran";
        EXPECT_EQ(platform.tasks.queued.size(), 1u);
        // The callback refers to the local `answers`, so the task has to run before this function
        // returns.
        platform.tasks.run_all();
        return answers;
    }

    // Must stay ahead of `core`, whose initializer calls `platform.services()`.
    desktop::testing::FakePlatform platform;
    HostCore core{build_app_context(nullptr), platform.services()};
    testing::RecordingClients clients;
};

TEST_F(FeedbackCommand, RunsAsATaskAndAnswersNullOrTheErrorCode) {
    // Success is the JSON text "null". The subject " s " reaches the body as "s".
    EXPECT_EQ(invoke({{"kind", "bug"}, {"subject", " s "}, {"message", "m"}}),
              (std::vector<CommandOutcome>{"null"}));
    ASSERT_EQ(clients.sent().size(), 1u);
    EXPECT_EQ(clients.sent()[0].body, R"({"kind":"bug","message":"m","subject":"s"})");

    // The clients read this field at each post, so it applies from the next send on.
    clients.answer = {500, {}};
    EXPECT_EQ(invoke({{"kind", "bug"}, {"subject", "s"}, {"message", "m"}}),
              (std::vector<CommandOutcome>{failure("FEEDBACK_SEND_FAILED")}));
    // The clients would still answer 500, so this code shows that the kind is checked before the
    // post.
    EXPECT_EQ(invoke({{"kind", "Bug"}, {"subject", "s"}, {"message", "m"}}),
              (std::vector<CommandOutcome>{failure("FEEDBACK_INVALID")}));
}

TEST_F(FeedbackCommand, AnEmptyEndpointIsUnavailable) {
    // Takes the place of the fixture's registration under the same command name; with that one
    // still active the send would succeed.
    register_feedback_command(core, FeedbackSettings{"", clients.factory()});
    EXPECT_EQ(invoke({{"kind", "bug"}, {"subject", "s"}, {"message", "m"}}),
              (std::vector<CommandOutcome>{failure("FEEDBACK_UNAVAILABLE")}));
    EXPECT_EQ(clients.built(), 0);
}

TEST_F(FeedbackCommand, MissingOrNonTextArgumentsGetTheArgumentErrorAndSendNothing) {
    // Missing kind, missing message, a number, a null value, and null instead of the whole
    // argument object.
    const nlohmann::json cases[] = {
        {{"subject", "s"}, {"message", "m"}},
        {{"kind", "bug"}, {"subject", "s"}},
        {{"kind", "bug"}, {"subject", 7}, {"message", "m"}},
        {{"kind", nullptr}, {"subject", "s"}, {"message", "m"}},
        nullptr,
    };
    for (const auto& args : cases) {
        const auto answers = invoke(args);
        ASSERT_EQ(answers.size(), 1u) << args;
        // Reading `error()` below is valid only for a failed outcome, so the test stops here
        // otherwise.
        ASSERT_FALSE(answers[0]);
        const std::string& error = answers[0].error();
        EXPECT_NE(error.find("send_feedback"), std::string::npos) << error;
        // The argument error names the command but carries no feedback code, so the two sorts of
        // failure can be told apart.
        EXPECT_EQ(error.find("FEEDBACK_"), std::string::npos) << error;
    }
    EXPECT_EQ(clients.built(), 0);
}

TEST(FeedbackEndpoint, TheBuiltInAddressIsUsableAndOnlyATestBuildTakesTheEnvironments) {
    const auto context = build_app_context(nullptr);
    const auto built_in = usable_feedback_endpoint(context.config.feedback_endpoint);
    ASSERT_TRUE(built_in.has_value());
    EXPECT_TRUE(built_in->ends_with("/feedback")) << *built_in;

    desktop::testing::FakeEnvironment environment;
    // With the variable unset, both kinds of build use the built-in address.
    for (const bool test_build : {false, true}) {
        EXPECT_EQ(configured_feedback_endpoint(context.config, environment, test_build), *built_in);
    }
    // An empty value counts as unset, even in a test build.
    environment.variables["QUILLARBY_FEEDBACK_ENDPOINT"] = "";
    EXPECT_EQ(configured_feedback_endpoint(context.config, environment, true), *built_in);
    environment.variables["QUILLARBY_FEEDBACK_ENDPOINT"] = "https://127.0.0.1:9/feedback";
    EXPECT_EQ(configured_feedback_endpoint(context.config, environment, true),
              "https://127.0.0.1:9/feedback");
    // A shipped build sends feedback where it was built to, whatever its environment says.
    EXPECT_EQ(configured_feedback_endpoint(context.config, environment, false), *built_in);

    // Without the setting (or with it empty) there is no endpoint.
    for (const auto& without : {nlohmann::json::object(), nlohmann::json{{"endpoint", ""}}}) {
        // Parsed afresh for each case, and the whole feedback section is replaced: first by an
        // empty object, then by an empty endpoint.
        auto config = nlohmann::json::parse(embedded::kAppConfigJson);
        config["feedback"] = without;
        const auto other =
            build_app_context_from(config.dump(), embedded::kCapabilitiesJson, nullptr);
        EXPECT_EQ(
            configured_feedback_endpoint(other.config, desktop::testing::FakeEnvironment(), true),
            "");
    }
}

} // namespace
} // namespace quillarby::desktop::feedback
