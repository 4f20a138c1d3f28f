// "drag:start_drag": what it hands the platform, the refusals before a drag starts, and the end
// of the drag reaching the calling page as its event first and then as the reply.

#include "command_dispatcher.h"
#include "drag_out.h"
#include "fakes.h"
#include "host_core.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

// Starts no drag. It records the request and keeps the end callback, so a test decides when and
// how the drag ends. There is room for one callback: a second start replaces the first one's.
class FakeDragSource final : public DragOutSource {
public:
    struct Started {
        std::string label;
        DragOutRequest request;
    };
    std::vector<Started> started;
    Done done;
    void start_drag(std::string_view label, DragOutRequest request, Done on_end) override {
        started.push_back({std::string(label), std::move(request)});
        done = std::move(on_end);
    }
};

class DragOut : public ::testing::Test {
protected:
    // Registered as an inline call, so start() reaches the drag source, or a refusal, without the
    // event loop having to run.
    void SetUp() override {
        dispatcher.register_operation<DragOutArguments>(
            "drag:start_drag", CommandMode::inline_call,
            drag_out_operation(source, platform.events, platform.loop));
    }

    void start(const std::string& label, nlohmann::json args) {
        dispatcher.dispatch(CommandCaller{label, true}, "drag:start_drag", std::move(args),
                            [this](CommandOutcome outcome) {
                                // The events sent before the reply arrived.
                                events_at_reply.push_back(platform.events.emitted.size());
                                answers.push_back(std::move(outcome));
                            });
    }

    AppContext context = build_app_context(nullptr);
    testing::FakePlatform platform;
    HostSeams seams;
    GlobalShortcutState shortcut;
    // Built from the members above it, so these have to be declared first.
    CommandDispatcher dispatcher{context, platform.services(), seams, shortcut};
    FakeDragSource source;
    std::vector<CommandOutcome> answers;
    std::vector<std::size_t> events_at_reply;
};

TEST_F(DragOut, BadRequestsAreRefusedBeforeADragStarts) {
    struct Case {
        nlohmann::json args;
        std::string error;
    };
    // The shape of the arguments and their content are both checked. An empty list is a list but
    // has nothing to drag, and one empty path refuses the whole request, valid paths included.
    const Case cases[] = {
        {nlohmann::json::object(), R"(Command drag:start_drag: argument "item" is missing)"},
        {{{"item", "/a.wav"}},
         R"(Command drag:start_drag: argument "item" must be a list of strings)"},
        {{{"item", nlohmann::json::array()}}, "No files to drag"},
        {{{"item", {"/a.wav", ""}}}, "A dragged file's path is empty"},
        {{{"item", {"/a.wav"}}, {"mode", "move"}}, "Unsupported drag mode: move"},
        {{{"item", {"/a.wav"}}, {"image", 5}},
         R"(Command drag:start_drag: argument "image" must be a string or null)"},
    };
    for (const auto& c : cases) {
        // `answers` belongs to the fixture and would otherwise still hold the refusal of the case
        // before.
        answers.clear();
        start("main", c.args);
        EXPECT_EQ(answers, std::vector<CommandOutcome>{failure(c.error)}) << c.args.dump();
    }
    // Looked at after all the cases: a drag started by any one of them would show here.
    EXPECT_TRUE(source.started.empty());
}

TEST_F(DragOut, TheEndReachesTheCallingPageAsItsEventAndThenAsTheReply) {
    start("main", {{"item", {"/sounds/a.wav", "/sounds/b.wav"}},
                   {"image", "data:image/png;base64,AAAA"},
                   {"mode", "copy"},
                   {"onEvent", "drag-out-7"}});
    ASSERT_EQ(source.started.size(), 1u);
    EXPECT_EQ(source.started[0].label, "main");
    EXPECT_EQ(source.started[0].request.paths,
              (std::vector<std::string>{"/sounds/a.wav", "/sounds/b.wav"}));
    EXPECT_EQ(source.started[0].request.image, "data:image/png;base64,AAAA");
    // The call stays unanswered for as long as the drag lasts.
    EXPECT_TRUE(answers.empty());

    source.done(DragOutEnd{DragOutResult::dropped, {640, 360}});
    // The operation was given the event loop and may hand over the end as posted work, so the loop
    // runs before the answer is looked at.
    platform.loop.run_posted();
    // One text serves both checks: the reply must match it character for character, the event's
    // payload as parsed JSON.
    const auto expected = R"({"result":"Dropped","cursorPos":{"x":640,"y":360}})";
    EXPECT_EQ(answers, std::vector<CommandOutcome>{std::string(expected)});
    ASSERT_EQ(platform.events.emitted.size(), 1u);
    EXPECT_EQ(platform.events.emitted[0].target, "main");
    EXPECT_EQ(platform.events.emitted[0].event, "drag-out-7");
    EXPECT_EQ(platform.events.emitted[0].payload, nlohmann::json::parse(expected));
    // One event had been sent by the time the reply arrived, so the event came first. A 0 here
    // would mean the opposite order.
    EXPECT_EQ(events_at_reply, std::vector<std::size_t>{1});
}

TEST_F(DragOut, ACancelledOrFailedDragIsAnswered) {
    start("chat", {{"item", {"/a.wav"}}});
    // Ended before the next drag starts, because that start replaces `done`.
    source.done(DragOutEnd{DragOutResult::cancelled, {1, 2}});
    platform.loop.run_posted();
    start("main", {{"item", {"/a.wav"}}, {"onEvent", "ev"}});
    platform.events.fail = true;
    // The end callback takes a failure in place of a result, and its text becomes the reply
    // unchanged.
    source.done(failure("Unable to start the drag: no pointer"));
    platform.loop.run_posted();
    EXPECT_EQ(answers, (std::vector<CommandOutcome>{
                           std::string(R"({"result":"Cancelled","cursorPos":{"x":1,"y":2}})"),
                           failure("Unable to start the drag: no pointer")}));
    // Without an event name no event is sent.
    EXPECT_TRUE(platform.events.emitted.empty());
}

TEST_F(DragOut, AnEventThatCannotBeSentStillLetsTheReplyThrough) {
    start("main", {{"item", {"/a.wav"}}, {"onEvent", "ev"}});
    platform.events.fail = true;
    source.done(DragOutEnd{DragOutResult::dropped, {0, 0}});
    platform.loop.run_posted();
    EXPECT_EQ(answers, std::vector<CommandOutcome>{
                           std::string(R"({"result":"Dropped","cursorPos":{"x":0,"y":0}})")});
    // The event was tried once, neither skipped nor repeated, and its failure did not change the
    // reply.
    EXPECT_EQ(platform.events.failed.size(), 1u);
}

TEST(DragOutOperation, TheProgramsDragStartsFromTheEventLoopNotInsideThePagesMessage) {
    testing::FakePlatform platform;
    HostCore core(build_app_context(nullptr), platform.services());
    FakeDragSource source;
    // The program's own registration, unlike the inline one in the fixture: here the request waits
    // in the event loop until the page's message has been dealt with.
    register_drag_out_operation(core, source);

    std::vector<CommandOutcome> answers;
    core.invoke(CommandCaller{"main", true}, "drag:start_drag", {{"item", {"/a.wav"}}},
                [&answers](CommandOutcome outcome) { answers.push_back(std::move(outcome)); });
    // A drag runs a modal loop of its own, which the web view's message callback must not hold.
    EXPECT_TRUE(source.started.empty());
    platform.loop.run_posted();
    ASSERT_EQ(source.started.size(), 1u);
    EXPECT_EQ(source.started[0].request.paths, std::vector<std::string>{"/a.wav"});
    // Starting the drag is not an answer. The reply waits for `done`, which this test does not
    // call.
    EXPECT_TRUE(answers.empty());
}

} // namespace
} // namespace quillarby::desktop
