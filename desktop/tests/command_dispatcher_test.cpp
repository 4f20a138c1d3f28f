/*
 * Drives a command dispatcher through fake platform services and compares the exact text of its
 * answers. A fixture builds the dispatcher over shared seams and a shared shortcut state; tests
 * change these after construction, and the next call sees the change. Inline commands answer
 * before dispatch returns, while task commands wait in the fake task queue until it is run, so
 * those tests look at the kept answer list afterwards. Other tests cover argument errors, grants
 * per window label, argument scopes and the wildcard matcher behind such patterns.
 */
#include "command_dispatcher.h"
#include "default_services.h"
#include "fakes.h"
#include "std_file_system.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillarby::desktop {

namespace {

// Argument type for the body that the task test installs; the dispatcher fills it from the call's
// JSON before the body runs.
struct KindArguments {
    std::string kind;
};
// The JSON library finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as the struct. A wrong type is reported by read_argument with the key name given here,
// as the send_feedback test expects.
void from_json(const nlohmann::json& args, KindArguments& out) {
    read_argument(args, "kind", out.kind);
}

struct ActionArguments {
    std::string action;
};
void from_json(const nlohmann::json& args, ActionArguments& out) {
    read_argument(args, "action", out.action);
}

using testing::TempDir;

// Each test gets a new fixture, so bodies, operations and seams installed by one test are gone in
// the next.
class Dispatcher : public ::testing::Test {
protected:
    /// Calls the command and returns its answer (empty while a task has not answered yet).
    std::vector<CommandOutcome> call(const std::string& label, const std::string& name,
                                     nlohmann::json args = nlohmann::json::object(),
                                     bool local = true) {
        // The list is shared with the callback because a task may answer after this function has
        // returned; a local vector would be gone by then.
        auto answers = std::make_shared<std::vector<CommandOutcome>>();
        dispatcher.dispatch(CommandCaller{label, local}, name, std::move(args),
                            [answers](CommandOutcome outcome) { answers->push_back(outcome); });
        // Replaced by each call, also those made through answer(). A test that waits for a task
        // must copy this pointer before it calls anything else.
        last_answers = answers;
        // Returns a copy taken now. Answers that arrive later show up only through last_answers.
        return *answers;
    }
    /// The single answer of an inline call.
    CommandOutcome answer(const std::string& label, const std::string& name,
                          nlohmann::json args = nlohmann::json::object()) {
        auto answers = call(label, name, std::move(args));
        // Fails both when an inline command leaves its answer for later and when it answers twice.
        EXPECT_EQ(answers.size(), 1u) << name;
        // EXPECT_EQ does not end the test, so an empty list is still possible here, and front() on
        // it would be undefined.
        return answers.empty() ? CommandOutcome(desktop::failure("no answer")) : answers.front();
    }
    // Hides the namespace's function of the same name inside the tests and yields a
    // CommandOutcome. Bodies that return a CommandResult therefore write desktop::failure in full.
    static CommandOutcome failure(const std::string& text) { return desktop::failure(text); }
    // Takes finished JSON text, not a value to encode. Outcomes are compared as strings, so key
    // order, spacing and escapes all count, and a JSON string needs its own quotes.
    static CommandOutcome success(const std::string& json) { return json; }

    // Members are built in this order and destroyed in reverse. The dispatcher is made from the
    // four before it, so it must stay below them.
    AppContext context = build_app_context(nullptr);
    testing::FakePlatform platform;
    HostSeams seams;
    GlobalShortcutState shortcut;
    CommandDispatcher dispatcher{context, platform.services(), seams, shortcut};
    std::shared_ptr<std::vector<CommandOutcome>> last_answers;
};

TEST_F(Dispatcher, UnknownNamesAreRefusedWithTheNotFoundText) {
    // Names must match exactly: another case, a trailing space, a shortened name and the empty
    // name are all unknown.
    for (const char* name : {"Get_shell_status", "get_shell_status ", "get_shell", "", "nope"}) {
        EXPECT_EQ(answer("main", name), failure(std::string("Unknown command: ") + name));
    }
    // A bare group name or an operation of an unknown group is answered as unknown, not as "not
    // allowed", which is kept for operations of known groups.
    EXPECT_EQ(answer("main", "window"), failure("Unknown command: window"));
    EXPECT_EQ(answer("main", "bogus:show"), failure("Unknown command: bogus:show"));
}

TEST_F(Dispatcher, AnUnknownLongNameIsCutInTheErrorText) {
    const std::string name = std::string(5 * 1024 * 1024, 'n');
    // The text keeps 100 of the 5,242,880 characters and adds an ellipsis, which is three bytes in
    // UTF-8. With the 17-byte prefix, the whole error is 120 bytes long.
    EXPECT_EQ(answer("main", name),
              failure("Unknown command: " + std::string(100, 'n') + "\xE2\x80\xA6"));
}

TEST_F(Dispatcher, ArgumentErrorsNameTheKeyAndTheCommand) {
    struct Case {
        const char* name;
        nlohmann::json args;
        const char* error;
    };
    // A key that is absent is "missing", while a key holding null has the wrong type. Arguments
    // that are null as a whole count as having no keys. Every entry of "overrides" must be a list
    // of strings, even under a key that is otherwise ignored, and an empty array does not pass for
    // an empty object.
    const Case cases[] = {
        {"write_text_file",
         {{"contents", "x"}},
         R"(Command write_text_file: argument "path" is missing)"},
        {"write_text_file",
         {{"path", 7}, {"contents", "x"}},
         R"(Command write_text_file: argument "path" must be a string)"},
        {"write_text_file",
         {{"path", "/tmp/x"}},
         R"(Command write_text_file: argument "contents" is missing)"},
        {"write_text_file",
         {{"path", "/tmp/x"}, {"contents", nullptr}},
         R"(Command write_text_file: argument "contents" must be a string)"},
        {"tray_menu_ready",
         {{"height", "300"}},
         R"(Command tray_menu_ready: argument "height" must be a number)"},
        {"tray_menu_set_height", nlohmann::json::object(),
         R"(Command tray_menu_set_height: argument "height" is missing)"},
        {"replace_global_shortcuts",
         {{"overrides", {{"app.window.toggleVisibility", "Ctrl+K"}}}},
         R"(Command replace_global_shortcuts: argument "overrides" must be an object of string lists)"},
        {"replace_global_shortcuts",
         {{"overrides", {{"other", {1}}}}},
         R"(Command replace_global_shortcuts: argument "overrides" must be an object of string lists)"},
        {"replace_global_shortcuts",
         {{"overrides", nlohmann::json::array()}},
         R"(Command replace_global_shortcuts: argument "overrides" must be an object of string lists)"},
        {"write_text_file", nullptr, R"(Command write_text_file: argument "path" is missing)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer("main", c.name, c.args), failure(c.error)) << c.name << " " << c.args;
    }
}

TEST_F(Dispatcher, OwnCommandsNeedNoGrantButALocalPage) {
    for (const char* label : {"main", "chat", "tray-menu", "some-other-window"}) {
        EXPECT_TRUE(answer(label, "get_shell_status").has_value()) << label;
    }
    // Uses call() because answer() cannot mark the page as not local. Comparing the whole list
    // also proves that the refusal comes at once and only once.
    EXPECT_EQ(call("main", "get_shell_status", nlohmann::json::object(), false),
              std::vector<CommandOutcome>{failure(
                  "Command get_shell_status is not allowed from a page outside the program")});
}

TEST_F(Dispatcher, SidecarEndpointIsNullUntilAnnouncedThenEscaped) {
    EXPECT_EQ(answer("main", "get_sidecar_endpoint"), success("null"));
    testing::FakeSidecar sidecar;
    seams.sidecar = &sidecar;
    // A sidecar that is present but has no endpoint yet gives the same null as no sidecar at all.
    EXPECT_EQ(answer("main", "get_sidecar_endpoint"), success("null"));
    sidecar.current = SidecarEndpoint{51234, "to\"k\\en"};
    const auto reply = answer("chat", "get_sidecar_endpoint");
    EXPECT_EQ(reply, success(R"({"port":51234,"token":"to\"k\\en"})"));
    // Parsing the reply again shows that the quote and the backslash in the token survive the
    // round trip.
    EXPECT_EQ(nlohmann::json::parse(*reply)["token"], "to\"k\\en");
}

TEST_F(Dispatcher, ShellStatusKeysInOrder) {
    EXPECT_EQ(answer("main", "get_shell_status"),
              success(R"({"tray":true,"globalShortcut":"","updater":"endpoints disabled",)"
                      R"("singleInstance":true})"));
    **shortcut.lock() = RegisteredShortcut{" Ctrl+K", "Control+K"};
    // The status reports the first text of the registered shortcut unchanged, with its leading
    // space, and not the second form.
    EXPECT_EQ(answer("main", "get_shell_status"),
              success(R"({"tray":true,"globalShortcut":" Ctrl+K","updater":"endpoints disabled",)"
                      R"("singleInstance":true})"));
}

TEST_F(Dispatcher, TheUpdaterIsReadyOnlyWhereThePlatformHasOne) {
    // The built-in configuration names an endpoint, but nothing would answer a check yet.
    EXPECT_EQ(nlohmann::json::parse(*answer("main", "get_shell_status"))["updater"],
              "endpoints disabled");
    // Read at the time of each call, so the dispatcher need not be built again.
    seams.updater_available = true;
    EXPECT_EQ(nlohmann::json::parse(*answer("main", "get_shell_status"))["updater"], "ready");
}

TEST_F(Dispatcher, PoisonedShortcutLockStopsTheProgram) {
    try {
        // The guard lives inside the try block so that unwinding destroys it while the exception
        // is in flight; that is what poisons the lock.
        auto guard = shortcut.lock();
        throw std::runtime_error("a thread failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
    // A poisoned lock is not turned into an error answer for the page: the command stops the
    // program, and stop_message captures the text.
    EXPECT_EQ(testing::stop_message([&] { (void)answer("main", "get_shell_status"); }),
              "global shortcut mutex poisoned");
}

TEST_F(Dispatcher, WriteTextFileReplacesTheWholeFile) {
    TempDir dir;
    const auto path = (dir.path() / "export.qblearn").string();
    // Longer than the new contents, so a write that did not truncate would leave a visible tail.
    // The temporary stream is closed at the end of this statement, before the command opens the
    // file.
    std::ofstream(path) << "an older and much longer content";
    EXPECT_EQ(answer("main", "write_text_file", {{"path", path}, {"contents", "héllo\n"}}),
              success("null"));
    EXPECT_EQ(testing::read_text(path), "héllo\n");

    // Empty contents are a valid request that leaves a file of zero bytes, not a missing argument.
    EXPECT_EQ(answer("main", "write_text_file", {{"path", path}, {"contents", ""}}),
              success("null"));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // Only the target remains in the folder, so no helper file may be left behind by either write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(Dispatcher, WriteTextFileFailureNamesThePathAsGiven) {
    TempDir dir;
    const auto missing = (dir.path() / "no-such-folder" / "x.txt").string();
    // The error carries the system's text and number; 2 here and 21 below are the POSIX codes for
    // a missing entry and for a directory. Missing parent folders are not created.
    EXPECT_EQ(answer("main", "write_text_file", {{"path", missing}, {"contents", "x"}}),
              failure("Unable to write " + missing + ": No such file or directory (os error 2)"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-folder"));

    const auto folder = dir.path().string();
    EXPECT_EQ(answer("main", "write_text_file", {{"path", folder}, {"contents", "x"}}),
              failure("Unable to write " + folder + ": Is a directory (os error 21)"));
    // The failed write must not leave anything inside the folder that was named as the target.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Dispatcher, ReplaceGlobalShortcutsChoosesTheChordAndAnswersTheStatus) {
    EXPECT_EQ(answer("main", "replace_global_shortcuts", {{"overrides", nlohmann::json::object()}}),
              failure("Global shortcuts are not available"));

    // Works on the same shortcut state as the dispatcher, so the chord it applies appears in the
    // status that the command answers.
    testing::FakeToggleShortcut toggle(shortcut);
    seams.toggle_shortcut = &toggle;
    // With no entry for the toggle action, the default chord is requested.
    EXPECT_EQ(answer("main", "replace_global_shortcuts", {{"overrides", nlohmann::json::object()}}),
              success(R"({"tray":true,"globalShortcut":"Primary+Shift+KeyR",)"
                      R"("updater":"endpoints disabled",)"
                      R"("singleInstance":true})"));
    // The first chord of the list wins, so "Alt+J" is dropped, and the entry for the unrelated key
    // "x" has no effect.
    EXPECT_EQ(answer("main", "replace_global_shortcuts",
                     {{"overrides",
                       {{"app.window.toggleVisibility", {"Alt+K", "Alt+J"}}, {"x", {"Y"}}}}}),
              success(R"({"tray":true,"globalShortcut":"Alt+K","updater":"endpoints disabled",)"
                      R"("singleInstance":true})"));
    // An empty list switches the shortcut off, unlike a missing entry, which brings back the
    // default. The request is then nullopt and the status shows an empty text.
    EXPECT_EQ(answer("main", "replace_global_shortcuts",
                     {{"overrides", {{"app.window.toggleVisibility", nlohmann::json::array()}}}}),
              success(R"({"tray":true,"globalShortcut":"","updater":"endpoints disabled",)"
                      R"("singleInstance":true})"));
    // Queues a failure for the next request. "+" is a valid string list, so it passes the argument
    // check, and the shortcut's own error is handed on unchanged.
    toggle.answers.push_back(desktop::failure("Global shortcut cannot be empty"));
    EXPECT_EQ(answer("main", "replace_global_shortcuts",
                     {{"overrides", {{"app.window.toggleVisibility", {"+"}}}}}),
              failure("Global shortcut cannot be empty"));
    EXPECT_EQ(toggle.requested, (std::vector<std::optional<std::string>>{
                                    "Primary+Shift+KeyR", "Alt+K", std::nullopt, "+"}));
    // A refused argument never reaches the shortcut.
    (void)answer("main", "replace_global_shortcuts", {{"overrides", {{"x", 1}}}});
    EXPECT_EQ(toggle.requested.size(), 4u);
}

TEST_F(Dispatcher, TrayMenuReadyAppliesTheHeightThenOpensAPendingMenu) {
    EXPECT_EQ(answer("tray-menu", "tray_menu_ready", {{"height", 300}}),
              failure("The tray menu is not available"));
    testing::FakeTray tray;
    seams.tray = &tray;
    // A menu asked for before its page was ready waits here as a point on the screen.
    tray.pending = ScreenPoint{1500, 1040};
    EXPECT_EQ(answer("tray-menu", "tray_menu_ready", {{"height", 301.5}}), success("null"));
    EXPECT_EQ(answer("tray-menu", "tray_menu_ready", {{"height", 302}}), success("null"));
    EXPECT_EQ(answer("main", "tray_menu_set_height", {{"height", 200}}), success("null"));
    // The first ready call sets 301.5, marks the page and opens the menu at the waiting point. The
    // second finds nothing waiting and gives two calls, and the plain height command gives one: 3
    // + 2 + 1 = 6. The height must come before the opening, or the menu would open with a stale
    // size.
    EXPECT_EQ(tray.calls,
              (std::vector<std::string>{"set_menu_height 301.500000", "mark_page_ready",
                                        "open_tray_menu 1500,1040", "set_menu_height 302.000000",
                                        "mark_page_ready", "set_menu_height 200.000000"}));
    // A height of the wrong type changes nothing.
    (void)answer("tray-menu", "tray_menu_ready", {{"height", "300"}});
    EXPECT_EQ(tray.calls.size(), 6u);
}

TEST_F(Dispatcher, SeamCommandsAnswerNotAvailableUntilTheirBodyIsInstalled) {
    // These names are known, so without a body they answer "not available" and not "Unknown
    // command".
    for (const char* name :
         {"tray_menu_action", "send_feedback", "copy_files_to_directory", "open_chat_window"}) {
        EXPECT_EQ(answer("main", name),
                  failure(std::string("Command ") + name + " is not available"));
    }
    // Only commands that leave their body open accept one; trying to replace a built-in command
    // stops the program at registration.
    EXPECT_EQ(testing::stop_message([&] {
                  dispatcher.register_command_body<NoArguments>(
                      "write_text_file",
                      [](const CommandCaller&, NoArguments) -> CommandResult { return nullptr; });
              }),
              "no command body can be installed for write_text_file");
}

TEST_F(Dispatcher, TaskCommandsAnswerLaterThroughTheCallback) {
    dispatcher.register_command_body<KindArguments>(
        "send_feedback",
        [](const CommandCaller&, const KindArguments& args) -> CommandResult { return args.kind; });
    // Nothing has run yet: the fake keeps the task queued until run_all().
    EXPECT_TRUE(call("main", "send_feedback", {{"kind", "bug"}}).empty());
    const auto pending = last_answers;
    // Even a wrong argument is reported through the task, so this list is empty as well at first.
    EXPECT_TRUE(call("main", "send_feedback", {{"kind", 3}}).empty());
    const auto refused = last_answers;
    // The main thread goes on answering while the tasks wait.
    EXPECT_TRUE(answer("main", "get_shell_status").has_value());
    platform.tasks.run_all();
    // The returned string is encoded as JSON, so the expected text includes the quotes.
    EXPECT_EQ(*pending, std::vector<CommandOutcome>{success(R"("bug")")});
    EXPECT_EQ(*refused, std::vector<CommandOutcome>{
                            failure(R"(Command send_feedback: argument "kind" must be a string)")});
}

TEST_F(Dispatcher, ABodyThatDropsItsReplyStillAnswers) {
    // This form of body receives a Reply it may answer later. Here it is destroyed unused, and the
    // caller must still get one answer, or the page would wait forever.
    dispatcher.register_command_body<NoArguments>("open_chat_window",
                                                  [](const CommandCaller&, NoArguments, Reply) {});
    EXPECT_TRUE(call("chat", "open_chat_window").empty());
    const auto answers = last_answers;
    platform.tasks.run_all();
    EXPECT_EQ(*answers, std::vector<CommandOutcome>{
                            failure("Command open_chat_window ended without a reply")});
}

TEST_F(Dispatcher, ATaskThatCannotStartAnswersAnError) {
    bool ran = false;
    dispatcher.register_command_body<NoArguments>(
        "copy_files_to_directory", [&ran](const CommandCaller&, NoArguments) -> CommandResult {
            ran = true;
            return nullptr;
        });
    // Makes the fake refuse to start tasks. The error then has to come back inline, which answer()
    // checks by expecting one answer at once.
    platform.tasks.refusal = "Unable to start a task thread: Resource temporarily unavailable";
    EXPECT_EQ(answer("main", "copy_files_to_directory"),
              failure("Command copy_files_to_directory could not start: Unable to start a task "
                      "thread: Resource temporarily unavailable"));
    EXPECT_FALSE(ran);
}

TEST_F(Dispatcher, InlineSeamBodyAnswersBeforeDispatchReturns) {
    dispatcher.register_command_body<ActionArguments>(
        "tray_menu_action", [](const CommandCaller&, const ActionArguments& args) -> CommandResult {
            if (args.action == "bogus") {
                return desktop::failure("Invalid tray menu action");
            }
            return nullptr;
        });
    EXPECT_EQ(answer("tray-menu", "tray_menu_action", {{"action", "plugins"}}), success("null"));
    EXPECT_EQ(answer("tray-menu", "tray_menu_action", {{"action", "bogus"}}),
              failure("Invalid tray menu action"));
    // Proves that this command's body ran directly in dispatch and not as a task.
    EXPECT_TRUE(platform.tasks.queued.empty());
}

TEST_F(Dispatcher, OperationsAreCheckedAgainstTheCallingWindowsGrant) {
    int shown = 0;
    // Operations name their mode when registered, whereas the seam commands above run in a mode
    // fixed by the dispatcher.
    dispatcher.register_operation<NoArguments>("window:show", CommandMode::inline_call,
                                               [&](const CommandCaller&, NoArguments) {
                                                   ++shown;
                                                   return CommandResult(nullptr);
                                               });
    for (const char* label : {"main", "chat", "tray-menu", "preferences"}) {
        EXPECT_EQ(answer(label, "window:show"), success("null")) << label;
    }
    // One run for each of the four granted labels. The same count after the two refusals below
    // shows that a refused call never reaches the body.
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(answer("settings", "window:show"),
              failure(R"(Command window:show is not allowed in window "settings")"));
    EXPECT_EQ(call("main", "window:show", nlohmann::json::object(), false),
              std::vector<CommandOutcome>{
                  failure("Command window:show is not allowed from a page outside the program")});
    EXPECT_EQ(shown, 4);

    // Operations of known groups that the main window's grant leaves out. The refusal does not
    // depend on a body, since none is registered for them.
    for (const char* refused :
         {"window:set_size", "window:set_position", "window:maximize", "window:unmaximize",
          "global-shortcut:register", "positioner:move_window", "shell:execute", "app:app_hide"}) {
        EXPECT_EQ(answer("main", refused), failure(std::string("Command ") + refused +
                                                   " is not allowed in window \"main\""));
    }
    // Granted but not provided by this platform.
    EXPECT_EQ(answer("main", "dialog:open"), failure("Command dialog:open is not available"));
    // Registration checks the group, so a mistyped group name stops the program instead of leaving
    // an operation that can never be called.
    EXPECT_EQ(testing::stop_message([&] {
                  dispatcher.register_operation<NoArguments>(
                      "bogus:thing", CommandMode::inline_call,
                      [](const CommandCaller&, NoArguments) { return CommandResult(nullptr); });
              }),
              "not an operation of a known group: bogus:thing");
}

TEST_F(Dispatcher, ScopesLimitSpawnAndOpeningUrls) {
    // Takes no arguments, so the scope decision must come from the raw JSON before the body is
    // called. The value true becomes the answer "true".
    const auto ok = [](const CommandCaller&, NoArguments) { return CommandResult(true); };
    dispatcher.register_operation<NoArguments>("shell:spawn", CommandMode::inline_call, ok);
    dispatcher.register_operation<NoArguments>("opener:open_url", CommandMode::inline_call, ok);
    dispatcher.register_operation<NoArguments>("opener:reveal_item_in_dir",
                                               CommandMode::inline_call, ok);
    const auto outside = [](const std::string& name) {
        return failure("Command " + name +
                       " is not allowed with these arguments (outside its scope)");
    };
    EXPECT_EQ(answer("main", "shell:spawn", {{"name", "quillarby-sidecar"}, {"sidecar", true}}),
              success("true"));
    // Both parts of the scope must hold: the program name has to match, and "sidecar" has to be
    // true. Leaving the flag out, as in the next call, is refused too.
    EXPECT_EQ(answer("main", "shell:spawn", {{"name", "sh"}, {"sidecar", true}}),
              outside("shell:spawn"));
    EXPECT_EQ(answer("main", "shell:spawn", {{"name", "quillarby-sidecar"}}),
              outside("shell:spawn"));
    for (const char* url : {"https://quillarby.app/help", "http://127.0.0.1:9/x",
                            "mailto:help@quillarby.app", "tel:+123"}) {
        EXPECT_EQ(answer("chat", "opener:open_url", {{"url", url}}), success("true")) << url;
    }
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "HTTPS://x", "ftp://x"}) {
        EXPECT_EQ(answer("chat", "opener:open_url", {{"url", url}}), outside("opener:open_url"))
            << url;
    }
    EXPECT_EQ(answer("main", "opener:reveal_item_in_dir", {{"paths", {"/home/u/a.wav"}}}),
              success("true"));
}

TEST(WildcardMatch, StarMatchesAnyRun) {
    // A star also matches nothing at all, so the bare prefix is accepted.
    EXPECT_TRUE(wildcard_match("https://*", "https://"));
    // A star runs across slashes and question marks, unlike the star in file name patterns.
    EXPECT_TRUE(wildcard_match("https://*", "https://a/b?c"));
    // The first star can take "XX" and the second "YYb", which leaves the last "c". Stopping the
    // second star at the earlier "b" would fail.
    EXPECT_TRUE(wildcard_match("a*b*c", "aXXbYYbc"));
    EXPECT_TRUE(wildcard_match("main", "main"));
    // The pattern must cover the whole text, so a longer label does not match by its beginning.
    EXPECT_FALSE(wildcard_match("main", "main2"));
    EXPECT_FALSE(wildcard_match("https://*", "http://x"));
    // The text goes on after its only "b", and the pattern has no star at the end to take " c".
    EXPECT_FALSE(wildcard_match("a*b", "ab c"));
}

} // namespace
} // namespace quillarby::desktop
