/*
 * Tests the command that opens the chat window, using fake windows and a fake event loop. The
 * command runs on task threads, while the test thread plays the UI thread and runs whatever was
 * posted to the loop. An existing window is shown, restored if minimized and then focused; a
 * missing one is first built from its definition. The lock in the fixture is shared by all calls
 * of a test, which is how the tests for simultaneous calls and for a poisoned lock work.
 */
#include "chat_window/open_chat_window.h"
#include "fakes.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quillarby::desktop {
namespace {

using testing::FakeEventLoop;
using testing::FakeWindow;
using testing::FakeWindows;

/// A registry whose window building fails by an exception, as a failing thread would.
class ThrowingWindows final : public WindowRegistry {
public:
    // Reports no window, so the command goes on to create_window, which throws.
    HostWindow* find_window(std::string_view) override { return nullptr; }
    std::vector<std::string> labels() const override { return {}; }
    Result<HostWindow*> create_window(const WindowDefinition&) override {
        throw std::runtime_error("builder broke");
    }
};

/// An event loop that has ended: work posted to it is dropped unrun.
class EndedEventLoop final : public EventLoop {
public:
    // Clearing the task destroys it along with everything it captured, without running it. That
    // leaves the caller with work that will never complete.
    void post(std::function<void()> task) override { task = nullptr; }
    TimerId start_timer(std::chrono::milliseconds, bool, std::function<void()>) override {
        return 0;
    }
    void cancel_timer(TimerId) override {}
    void request_exit(int) override {}
};

class OpenChatWindow : public ::testing::Test {
protected:
    /// Runs the command on `count` task threads at once while this thread plays the UI thread,
    /// and answers each call's outcome.
    std::vector<CommandResult> open_from_tasks(WindowRegistry& registry, std::size_t count = 1) {
        // Sized before any thread starts, so each task writes its own element and the vector never
        // reallocates under them.
        std::vector<CommandResult> answers(count);
        std::atomic<std::size_t> finished = 0;
        // Declared after the data the tasks use, so it is destroyed first and the threads are
        // joined while that data still exists.
        std::vector<std::jthread> tasks;
        for (std::size_t index = 0; index < count; ++index) {
            tasks.emplace_back([&, index] {
                answers[index] =
                    open_chat_window(ChatWindowServices{registry, loop, definitions, lock});
                // Counted only after the answer is stored, so once the loop below sees the full
                // count, all answers have been written.
                ++finished;
            });
        }
        // A call waits for the work it posted, so this thread must keep running the loop until
        // every task is done. Joining the threads straight away would hang.
        while (finished < count) {
            loop.run_posted();
            std::this_thread::yield();
        }
        // Destroying a jthread joins it, so no task is still running when the answers are
        // returned.
        tasks.clear();
        return answers;
    }
    CommandResult open_once(WindowRegistry& registry) { return open_from_tasks(registry).front(); }

    static WindowDefinition chat_definition() {
        WindowDefinition definition;
        definition.label = "chat";
        definition.page = "chat.html";
        definition.title = "Quillarby Chat";
        definition.size = {1040, 760};
        return definition;
    }
    FakeWindows windows;
    FakeEventLoop loop;
    std::vector<WindowDefinition> definitions{chat_definition()};
    // GoogleTest builds a new fixture object for each test, so a lock poisoned in one test does
    // not carry over to the next.
    ChatWindowLock lock;
};

// Success is a JSON null, not an empty result.
const CommandResult kNull = nlohmann::ordered_json(nullptr);

TEST_F(OpenChatWindow, AnExistingWindowIsShownAndFocusedWithoutBuildingAnother) {
    FakeWindow chat;
    windows.windows.emplace("chat", &chat);

    EXPECT_EQ(open_once(windows), kNull);
    EXPECT_TRUE(windows.created.empty());
    EXPECT_EQ(chat.calls, (std::vector<std::string>{"show", "set_focus"}));
}

TEST_F(OpenChatWindow, AMinimizedWindowIsRestoredBeforeItIsFocused) {
    FakeWindow chat;
    chat.minimized = true;
    windows.windows.emplace("chat", &chat);

    EXPECT_EQ(open_once(windows), kNull);
    EXPECT_EQ(chat.calls, (std::vector<std::string>{"show", "unminimize", "set_focus"}));
}

TEST_F(OpenChatWindow, AMissingWindowIsBuiltFromItsDefinitionThenShown) {
    // Puts another definition in front, so the test fails if the command takes the first one
    // instead of looking for the label "chat".
    definitions.insert(definitions.begin(), WindowDefinition{.label = "main"});

    EXPECT_EQ(open_once(windows), kNull);
    ASSERT_EQ(windows.created.size(), 1u);
    EXPECT_EQ(windows.created[0].label, "chat");
    EXPECT_EQ(windows.created[0].page, "chat.html");
    EXPECT_EQ(windows.created[0].size.width, 1040);
    auto* chat = dynamic_cast<FakeWindow*>(windows.find_window("chat"));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->calls, (std::vector<std::string>{"show", "set_focus"}));
}

// Looking for the window and building it must happen as one step under the lock. Otherwise several
// of the eight calls could find no window and each build one; here one call builds it and the
// other seven get the same success.
TEST_F(OpenChatWindow, CallsAtTheSameMomentBuildOneWindow) {
    const auto answers = open_from_tasks(windows, 8);

    for (const auto& answer : answers) {
        EXPECT_EQ(answer, kNull);
    }
    EXPECT_EQ(windows.created.size(), 1u);
}

TEST_F(OpenChatWindow, WithoutADefinitionOnlyAnExistingWindowCanBeOpened) {
    definitions.clear();
    EXPECT_EQ(open_once(windows),
              CommandResult(failure("Quillarby Chat window configuration is unavailable.")));
    EXPECT_TRUE(windows.created.empty());

    // The same empty definitions no longer matter once a window exists, because a definition is
    // needed only for building.
    FakeWindow chat;
    windows.windows.emplace("chat", &chat);
    EXPECT_EQ(open_once(windows), kNull);
    EXPECT_EQ(chat.calls, (std::vector<std::string>{"show", "set_focus"}));
}

TEST_F(OpenChatWindow, TheFirstFailingStepAnswersItsTextAndStopsThere) {
    struct Case {
        const char* failing_operation;
        bool minimized;
        const char* expected;
        // The failing operation is still recorded as a call, so it is the last entry and nothing
        // may follow it.
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"show", false, "Unable to show Quillarby Chat: no display", {"show"}},
        {"unminimize",
         true,
         "Unable to restore Quillarby Chat: no display",
         {"show", "unminimize"}},
        {"set_focus", false, "Unable to focus Quillarby Chat: no display", {"show", "set_focus"}},
    };
    for (const auto& test : cases) {
        // The window and registry are new for each case, but the lock is the fixture's. A failed
        // step must therefore leave it usable, or the next case would get the lock error instead
        // of its own text.
        FakeWindows registry;
        FakeWindow chat;
        chat.minimized = test.minimized;
        chat.failing[test.failing_operation] = "no display";
        registry.windows.emplace("chat", &chat);

        EXPECT_EQ(open_once(registry), CommandResult(failure(test.expected)))
            << test.failing_operation;
        EXPECT_EQ(chat.calls, test.calls) << test.failing_operation;
    }
}

TEST_F(OpenChatWindow, AnUnreadableMinimizedStateIsAnInspectFailure) {
    FakeWindow chat;
    // No value stands for a state that cannot be read. The window has been shown by then, but must
    // be neither restored nor focused.
    chat.minimized = std::nullopt;
    windows.windows.emplace("chat", &chat);

    const auto answer = open_once(windows);
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with("Unable to inspect Quillarby Chat: ")) << answer.error();
    EXPECT_EQ(chat.calls, (std::vector<std::string>{"show"}));
}

TEST_F(OpenChatWindow, AWindowThatCannotBeBuiltAnswersTheBuildersText) {
    windows.failing["chat"] = "web view refused";

    EXPECT_EQ(open_once(windows),
              CommandResult(failure("Unable to create Quillarby Chat: web view refused")));
    // A plain failure leaves the lock usable.
    windows.failing.clear();
    EXPECT_EQ(open_once(windows), kNull);
}

// The exception comes back as an error text, yet the lock stays poisoned. The second call uses a
// registry that works and still fails on the lock, before any window is built.
TEST_F(OpenChatWindow, AFailureThatEscapesWhileLockedPoisonsTheLockForLaterCalls) {
    ThrowingWindows throwing;
    EXPECT_EQ(open_once(throwing),
              CommandResult(failure("Unable to create Quillarby Chat: builder broke")));

    EXPECT_EQ(open_once(windows),
              CommandResult(failure("Unable to open Quillarby Chat: window lock unavailable.")));
    EXPECT_TRUE(windows.created.empty());
}

TEST_F(OpenChatWindow, AnEndedEventLoopAnswersAnErrorInsteadOfWaitingForever) {
    EndedEventLoop ended;
    // Called directly on this thread, since there is no posted work to run. If the command waited
    // for its dropped task, this test would never end.
    const auto answer = open_chat_window(ChatWindowServices{windows, ended, definitions, lock});

    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with("Unable to create Quillarby Chat: ")) << answer.error();
    EXPECT_TRUE(windows.created.empty());
}

} // namespace
} // namespace quillarby::desktop
