// The framework's window, event, dialog and opener operations as the core registers them.

#include "fakes.h"
#include "host_core.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

// Sends each operation through a real HostCore over fake platform services, as a page would, then
// checks both the answer and what the fakes recorded. Window and event operations answer before
// invoke returns; dialogs and permitted opener calls only post work, so a test must call
// platform.loop.run_posted() before they take effect.
class Operations : public ::testing::Test {
protected:
    // The fake platform gets the addresses of the two window members. The constructor body runs
    // after every member is built, so both point to live objects.
    Operations() { platform.windows.windows = {{"main", &main}, {"chat", &chat}}; }
    /// The answers of one call (more than one would be a fault).
    std::vector<CommandOutcome> call(const std::string& label, const std::string& name,
                                     nlohmann::json args) {
        // The callback shares ownership of this vector, because a dialog or opener may answer
        // after this method has returned.
        auto answers = std::make_shared<std::vector<CommandOutcome>>();
        core.invoke({label, true}, name, std::move(args),
                    [answers](CommandOutcome outcome) { answers->push_back(outcome); });
        // The return value is a copy of the answers so far; later ones show up only through last.
        // The next call replaces last, so a test that waits for two calls must keep a copy of the
        // pointer after each.
        last = answers;
        return *answers;
    }
    CommandOutcome answer(const std::string& label, const std::string& name, nlohmann::json args) {
        const auto answers = call(label, name, std::move(args));
        EXPECT_EQ(answers.size(), 1u) << name;
        return answers.empty() ? CommandOutcome(failure("no answer")) : answers.front();
    }

    testing::FakePlatform platform;
    testing::FakeWindow main;
    testing::FakeWindow chat;
    // Must stay below platform: members are built in declaration order, and services() is called
    // on that fake. Destruction runs the other way, so the core goes first.
    HostCore core{build_app_context(nullptr), platform.services()};
    std::shared_ptr<std::vector<CommandOutcome>> last;
};

TEST_F(Operations, WindowActionsActOnTheNamedWindow) {
    struct Case {
        const char* operation;
        const char* call;
    };
    // Pairs the operation's name with the call the fake window records. They differ for
    // window:close, which must arrive as request_close.
    const Case cases[] = {
        {"window:show", "show"},
        {"window:hide", "hide"},
        {"window:minimize", "minimize"},
        {"window:unminimize", "unminimize"},
        {"window:toggle_maximize", "toggle_maximize"},
        {"window:close", "request_close"},
        {"window:set_focus", "set_focus"},
        {"window:start_dragging", "start_dragging"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the comparison below proves exactly one call on the window.
        chat.calls.clear();
        EXPECT_EQ(answer("main", c.operation, {{"label", "chat"}}), CommandOutcome("null"))
            << c.operation;
        EXPECT_EQ(chat.calls, std::vector<std::string>{c.call}) << c.operation;
    }
    // main makes the calls and chat is the label, so an untouched main shows that the argument,
    // not the caller, picks the window.
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(Operations, WindowActionsAnswerTheirErrors) {
    // The window's own error text must reach the page unchanged.
    chat.failing = {{"minimize", "The window no longer exists"}};
    EXPECT_EQ(answer("main", "window:minimize", {{"label", "chat"}}),
              CommandOutcome(failure("The window no longer exists")));
    EXPECT_EQ(answer("main", "window:show", {{"label", "settings"}}),
              CommandOutcome(failure("window not found: settings")));
    // A missing argument and one of the wrong type get different texts, both naming the operation
    // and the argument.
    EXPECT_EQ(answer("main", "window:show", nlohmann::json::object()),
              CommandOutcome(failure(R"(Command window:show: argument "label" is missing)")));
    EXPECT_EQ(answer("main", "window:hide", {{"label", 3}}),
              CommandOutcome(failure(R"(Command window:hide: argument "label" must be a string)")));
}

TEST_F(Operations, ListWindowsAnswersTheLabels) {
    // The expected order is alphabetical although the fixture lists main first, and null arguments
    // are accepted.
    EXPECT_EQ(answer("chat", "window:list_windows", nullptr), CommandOutcome(R"(["chat","main"])"));
}

TEST_F(Operations, EmitReachesEveryPageAndEmitToOnlyItsTarget) {
    EXPECT_EQ(
        answer("chat", "event:emit", {{"event", "quillarby:open-tools"}, {"payload", {1, 2}}}),
        CommandOutcome("null"));
    EXPECT_EQ(answer("main", "event:emit_to",
                     {{"target", "chat"}, {"event", "quillarby:add-to-chat"}, {"payload", 7}}),
              CommandOutcome("null"));
    EXPECT_EQ(answer("main", "event:emit", {{"event", "no-payload"}}), CommandOutcome("null"));
    ASSERT_EQ(platform.events.emitted.size(), 3u);
    // An empty target stands for all pages; the sender's label, chat, is not recorded there.
    EXPECT_EQ(platform.events.emitted[0].target, "");
    EXPECT_EQ(platform.events.emitted[0].payload, nlohmann::json({1, 2}));
    EXPECT_EQ(platform.events.emitted[1].target, "chat");
    EXPECT_EQ(platform.events.emitted[1].event, "quillarby:add-to-chat");
    EXPECT_EQ(platform.events.emitted[1].payload, 7);
    // A missing payload becomes null and is no error, unlike the missing target below.
    EXPECT_TRUE(platform.events.emitted[2].payload.is_null());
    EXPECT_EQ(answer("main", "event:emit_to", {{"event", "x"}}),
              CommandOutcome(failure(R"(Command event:emit_to: argument "target" is missing)")));
}

TEST_F(Operations, DialogsAnswerWhenTheyClose) {
    EXPECT_TRUE(
        call("chat", "dialog:open", {{"options", {{"multiple", true}, {"title", "Add files"}}}})
            .empty());
    // Kept now, because the next call replaces last.
    const auto opened = last;
    EXPECT_TRUE(
        call("main", "dialog:save", {{"options", {{"defaultPath", "/tmp/a.txt"}}}}).empty());
    const auto saved = last;
    // A dialog runs a modal loop: it opens from the event loop, after the page's message
    // callback has returned, never inside it.
    EXPECT_TRUE(platform.dialogs.shown.empty());
    platform.loop.run_posted();
    ASSERT_EQ(platform.dialogs.shown.size(), 2u);
    // The label of the calling page becomes the parent of its dialog.
    EXPECT_EQ(platform.dialogs.shown[0].parent_label, "chat");
    EXPECT_EQ(platform.dialogs.shown[0].request.title, "Add files");
    EXPECT_TRUE(platform.dialogs.shown[0].request.multiple);
    EXPECT_EQ(platform.dialogs.shown[1].request.kind, FileDialogKind::save);

    // The dialogs close in the reverse of their opening order, so each result must find its own
    // call. A cancelled dialog answers null.
    platform.dialogs.shown[1].done(std::nullopt);
    EXPECT_EQ(*saved, std::vector<CommandOutcome>{"null"});
    // With multiple set the paths come back as a JSON array, and the quotes inside the second path
    // are escaped.
    platform.dialogs.shown[0].done(std::vector<std::string>{"/a.wav", "/b \"c\".wav"});
    EXPECT_EQ(*opened, std::vector<CommandOutcome>{R"(["/a.wav","/b \"c\".wav"])"});
}

TEST_F(Operations, OpenerOpensAndRevealsInTurnFromTheEventLoopUntilAFailure) {
    EXPECT_TRUE(call("main", "opener:open_url", {{"url", "https://quillarby.app/help"}}).empty());
    const auto opened = last;
    // The failure at /b ends the list: /a has been revealed, /c is not tried, and the page gets
    // the one failure as its whole answer.
    platform.opener.failing = {{"/b", "Unable to open file:///: no handler"}};
    EXPECT_TRUE(call("main", "opener:reveal_item_in_dir", {{"paths", {"/a", "/b", "/c"}}}).empty());
    const auto revealed = last;
    // The system's opener may wait on the shell: it runs from the event loop, after the page's
    // message callback has returned, never inside it.
    EXPECT_TRUE(platform.opener.calls.empty());
    platform.loop.run_posted();
    EXPECT_EQ(*opened, std::vector<CommandOutcome>{"null"});
    EXPECT_EQ(*revealed,
              std::vector<CommandOutcome>{failure("Unable to open file:///: no handler")});
    EXPECT_EQ(platform.opener.calls,
              (std::vector<std::string>{"open_url https://quillarby.app/help", "reveal_item /a",
                                        "reveal_item /b"}));
    // The grant's scope is checked before anything is posted.
    EXPECT_EQ(
        answer("main", "opener:open_url", {{"url", "file:///etc/passwd"}}),
        CommandOutcome(failure(
            "Command opener:open_url is not allowed with these arguments (outside its scope)")));
    // Would run anything the refused URL had posted; the count staying at three shows that nothing
    // was.
    platform.loop.run_posted();
    EXPECT_EQ(platform.opener.calls.size(), 3u);
}

TEST(FileDialogRequest, DecodesTheOptionsLeniently) {
    struct Case {
        const char* name;
        nlohmann::json options;
        bool saving;
        FileDialogRequest expected;
    };
    // The expected fields are kind, title, default path, filters and multiple. Unusable options
    // fall back to defaults instead of failing the call. In the filters row, 3 drops out of the
    // extensions, "bogus" is skipped as it is no object, and the entry named 5 stays as a filter
    // with an empty name and no extensions.
    const Case cases[] = {
        {"no options", nullptr, false, {}},
        {"not an object", "x", true, {FileDialogKind::save, "", "", {}, false}},
        {"folders, several",
         {{"directory", true}, {"multiple", true}, {"title", "Pick"}},
         false,
         {FileDialogKind::open_folders, "Pick", "", {}, true}},
        {"save ignores directory and multiple",
         {{"directory", true}, {"multiple", true}, {"defaultPath", "/tmp/x.txt"}},
         true,
         {FileDialogKind::save, "", "/tmp/x.txt", {}, false}},
        {"filters keep their texts only",
         {{"filters",
           {{{"name", "Audio"}, {"extensions", {"wav", 3, "flac"}}}, "bogus", {{"name", 5}}}}},
         false,
         {FileDialogKind::open_files, "", "", {{"Audio", {"wav", "flac"}}, {"", {}}}, false}},
        {"mistyped options are ignored",
         {{"title", 1}, {"multiple", "yes"}, {"defaultPath", false}, {"filters", {}}},
         false,
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_dialog_request(c.options, c.saving), c.expected) << c.name;
    }
}

TEST(FileDialogRequest, TheAnswerIsAPathAListOrNull) {
    FileDialogRequest one;
    FileDialogRequest several;
    several.multiple = true;
    EXPECT_EQ(file_dialog_answer(one, std::nullopt), nullptr);
    EXPECT_EQ(file_dialog_answer(several, std::nullopt), nullptr);
    EXPECT_EQ(file_dialog_answer(one, std::vector<std::string>{"/a"}), "/a");
    // An empty list without multiple counts as cancelled.
    EXPECT_EQ(file_dialog_answer(one, std::vector<std::string>{}), nullptr);
    // With multiple set, a single path is still wrapped in an array, so the page can rely on one
    // type.
    EXPECT_EQ(file_dialog_answer(several, std::vector<std::string>{"/a"}),
              nlohmann::json::array({"/a"}));
}

} // namespace
} // namespace quillarby::desktop
