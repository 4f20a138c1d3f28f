/*
 * Runs the `tray_menu_action` command through the host core and checks what it does to the menu,
 * the main window, the event stream, the sidecar and the loop. The fixture starts with an open
 * menu and empty records; `act` sends a choice, drains the loop and returns the answer. Badly
 * typed arguments leave everything as it was, while an unknown action or a bad id still closes the
 * menu. An accepted choice also brings main forward and sends it the payload, except `exit`, which
 * saves main's placement, shuts the sidecar down and ends the loop.
 */
#include "tray_menu_action.h"
#include "tray_menu_fixture.h"
#include "window_state.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

using Calls = std::vector<std::string>;
using nlohmann::json;

// An id is an optional single plus and ASCII digits whose value lies between 1 and
// 18446744073709551615, which is 2^64 - 1. The value is limited, not the length:
// 00018446744073709551615 passes in spite of its extra zeros, while 18446744073709551616 is one
// too many. The last refused text is a digit outside ASCII.
TEST(TrayMenuIds, AcceptOnlyTheTextOfAPositiveUnsigned64BitNumber) {
    for (const char* accepted : {"1", "7", "007", "+12", "+007", "18446744073709551615",
                                 "000000000000000000001", "00018446744073709551615"}) {
        EXPECT_TRUE(is_positive_id(accepted)) << accepted;
    }
    for (const char* refused :
         {"", "0", "+0", "000", "+", "-", "-5", "++1", "+-1", " 1", "1 ", "1.0", "1e3", "0x10",
          "12a", "18446744073709551616", "99999999999999999999", "١"}) {
        EXPECT_FALSE(is_positive_id(refused)) << refused;
    }
    for (const char* module : {"chat", "plugins", "sound_library", "project_library", "tools"}) {
        EXPECT_TRUE(is_tray_module_id(module)) << module;
    }
    // Module ids must match exactly, including case and trailing spaces.
    for (const char* other : {"Tools", "tools ", "", "sounds", "projects", "plugin"}) {
        EXPECT_FALSE(is_tray_module_id(other)) << other;
    }
}

/// The command through the host core, with the real tray menu open over fakes.
class TrayMenuActionTest : public testing::TrayMenuFixture {
protected:
    // The roaming directory points into the temporary directory, so the state file that `exit`
    // writes lands there. Position and size are the values that file must later hold.
    TrayMenuActionTest() {
        platform.environment.roaming = dir.path() / "roaming";
        core.seams().sidecar = &sidecar;
        register_tray_menu_action(core, menu);
        main.position = PhysicalPosition{40, 30};
        main.size = PhysicalSize{1300, 700};
        // An open menu, its page ready.
        menu.ensure_tray_menu_window();
        // Must be set before the menu opens, so that the fake records the window as visible; a
        // later test reads that state.
        tray_window().tracks_state = true;
        menu.mark_page_ready();
        menu.open_tray_menu({1900, 1060});
        // Opening posts an event to the loop. It is delivered and dropped here, otherwise it would
        // turn up among the events of the first choice.
        flush_events();
        tray_window().calls.clear();
    }

    // Sends the choice as the tray page would. The callback writes to a local variable, so it has
    // to run before this returns; draining the loop also delivers the events the choice posted. If
    // nothing answered, the result is the failure "no answer", which makes the comparison in the
    // test fail instead of throwing.
    CommandOutcome act(json args) {
        std::optional<CommandOutcome> outcome;
        core.invoke(CommandCaller{"tray-menu", true}, "tray_menu_action", std::move(args),
                    [&](CommandOutcome answer) { outcome = std::move(answer); });
        platform.loop.run_posted();
        return outcome.value_or(desktop::failure("no answer"));
    }
    // Needs the window to exist, because the lookup result is dereferenced unchecked; the
    // constructor builds it.
    testing::FakeWindow& tray_window() {
        return *static_cast<testing::FakeWindow*>(platform.windows.find_window("tray-menu"));
    }
    void flush_events() {
        platform.loop.run_posted();
        platform.events.emitted.clear();
    }
    /// The events sent, as "target event payload".
    Calls events() {
        // Reads what has been delivered without running the loop, which `act` has already done. A
        // null payload is written as `null`, giving "tray-menu tray-menu-close null".
        Calls seen;
        for (const auto& each : platform.events.emitted) {
            seen.push_back(each.target + " " + each.event + " " + each.payload.dump());
        }
        return seen;
    }
    std::filesystem::path state_file() {
        return dir.path() / "roaming" / "com.quillarby.desktop" / "main-window-state.json";
    }
};

// The id is forwarded as the text that came in, so "007" keeps its zeros and "+12" its plus. For
// chat, folder and playlist a missing label and a null one both become null, while an empty label
// stays empty. A module drops the label, and the remaining actions drop both, which is why "not a
// number" or "-1" does no harm there.
TEST_F(TrayMenuActionTest, AcceptedChoicesCloseTheMenuShowMainAndForwardTheirPayload) {
    const struct {
        json args;
        const char* payload;
    } cases[] = {
        {{{"action", "chat"}, {"itemId", "007"}, {"itemLabel", "Drums"}},
         R"({"action":"chat","itemId":"007","itemLabel":"Drums"})"},
        {{{"action", "chat"}, {"itemId", "+12"}},
         R"({"action":"chat","itemId":"+12","itemLabel":null})"},
        {{{"action", "chat"}, {"itemId", "3"}, {"itemLabel", nullptr}},
         R"({"action":"chat","itemId":"3","itemLabel":null})"},
        {{{"action", "folder"}, {"itemId", "9"}, {"itemLabel", ""}},
         R"({"action":"folder","itemId":"9","itemLabel":""})"},
        {{{"action", "playlist"}, {"itemId", "18446744073709551615"}, {"itemLabel", "Hits \"A\""}},
         R"({"action":"playlist","itemId":"18446744073709551615","itemLabel":"Hits \"A\""})"},
        {{{"action", "playlist"}, {"itemId", "000000000000000000001"}},
         R"({"action":"playlist","itemId":"000000000000000000001","itemLabel":null})"},
        {{{"action", "module"}, {"itemId", "tools"}}, R"({"action":"module","itemId":"tools"})"},
        {{{"action", "module"}, {"itemId", "plugins"}, {"itemLabel", "Plugins"}},
         R"({"action":"module","itemId":"plugins"})"},
        {{{"action", "module"}, {"itemId", "sound_library"}},
         R"({"action":"module","itemId":"sound_library"})"},
        {{{"action", "plugins"}, {"itemId", "not a number"}, {"itemLabel", "x"}},
         R"({"action":"plugins"})"},
        {{{"action", "updates"}}, R"({"action":"updates"})"},
        {{{"action", "new-chat"}, {"itemId", nullptr}}, R"({"action":"new-chat"})"},
        {{{"action", "feedback"}, {"itemId", "-1"}}, R"({"action":"feedback"})"},
        {{{"action", "check-update"}, {"unknownKey", 5}}, R"({"action":"check-update"})"},
    };
    for (const auto& each : cases) {
        // Taken anew for each case because every choice raises the generation by one. The menu is
        // open only for the first case; the later ones show that closing a hidden menu still hides
        // it and sends the close event.
        const auto generation = menu.generation();
        main.calls.clear();
        tray_window().calls.clear();
        platform.events.emitted.clear();
        EXPECT_EQ(act(each.args), CommandOutcome("null")) << each.args;
        EXPECT_EQ(menu.generation(), generation + 1) << each.args;
        EXPECT_EQ(tray_window().calls, Calls{"hide"}) << each.args;
        EXPECT_EQ(main.calls, (Calls{"show", "set_focus"})) << each.args;
        // The order matters: the tray page hears of the close before main receives the choice.
        EXPECT_EQ(events(), (Calls{"tray-menu tray-menu-close null",
                                   std::string("main tray-menu-action ") + each.payload}))
            << each.args;
    }
}

// Actions are compared exactly, so "Exit" and "chat " are unknown. A missing or null id is refused
// for the actions that need one, with the same message as a malformed id.
TEST_F(TrayMenuActionTest, RefusedChoicesCloseTheMenuAndLeaveMainAlone) {
    const json refused[] = {
        {{"action", "Chat"}, {"itemId", "1"}},
        {{"action", "chat "}, {"itemId", "1"}},
        {{"action", ""}},
        {{"action", "bogus"}},
        {{"action", "Exit"}},
        {{"action", "chat"}, {"itemId", "0"}},
        {{"action", "chat"}, {"itemId", "+0"}},
        {{"action", "chat"}, {"itemId", "+"}},
        {{"action", "chat"}, {"itemId", "-"}},
        {{"action", "chat"}, {"itemId", "-5"}},
        {{"action", "chat"}, {"itemId", ""}},
        {{"action", "chat"}, {"itemId", " 1"}},
        {{"action", "chat"}, {"itemId", "1 "}},
        {{"action", "folder"}, {"itemId", "1.0"}},
        {{"action", "folder"}, {"itemId", "1e3"}},
        {{"action", "folder"}, {"itemId", nullptr}},
        {{"action", "folder"}},
        {{"action", "playlist"}, {"itemId", "18446744073709551616"}},
        {{"action", "module"}, {"itemId", "Tools"}},
        {{"action", "module"}, {"itemId", "sounds"}},
        {{"action", "module"}},
    };
    for (const auto& args : refused) {
        const auto generation = menu.generation();
        tray_window().calls.clear();
        platform.events.emitted.clear();
        EXPECT_EQ(act(args), CommandOutcome(desktop::failure("Invalid tray menu action"))) << args;
        EXPECT_EQ(menu.generation(), generation + 1) << args;
        EXPECT_EQ(tray_window().calls, Calls{"hide"}) << args;
        EXPECT_EQ(events(), Calls{"tray-menu tray-menu-close null"}) << args;
    }
    // Main's calls are not cleared inside the loop, so this one check covers all the refused
    // choices. The next two show that "Exit" did not slip through as `exit`.
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(sidecar.shutdowns, 0);
    EXPECT_FALSE(platform.loop.exit_code);
}

// Types are checked before the action is looked at: `exit` with a boolean id fails and stops
// nothing. Null counts as absent for the id and the label, but as a wrong type for the action. The
// number 7 is refused although the text "7" is a valid id.
TEST_F(TrayMenuActionTest, ArgumentErrorsChangeNothing) {
    const struct {
        json args;
        const char* error;
    } cases[] = {
        {json::object(), R"(Command tray_menu_action: argument "action" is missing)"},
        {nullptr, R"(Command tray_menu_action: argument "action" is missing)"},
        {{{"itemId", "1"}}, R"(Command tray_menu_action: argument "action" is missing)"},
        {{{"action", 1}}, R"(Command tray_menu_action: argument "action" must be a string)"},
        {{{"action", nullptr}}, R"(Command tray_menu_action: argument "action" must be a string)"},
        {{{"action", "chat"}, {"itemId", 7}},
         R"(Command tray_menu_action: argument "itemId" must be a string or null)"},
        {{{"action", "exit"}, {"itemId", true}},
         R"(Command tray_menu_action: argument "itemId" must be a string or null)"},
        {{{"action", "chat"}, {"itemId", "7"}, {"itemLabel", json::array()}},
         R"(Command tray_menu_action: argument "itemLabel" must be a string or null)"},
    };
    const auto generation = menu.generation();
    for (const auto& each : cases) {
        EXPECT_EQ(act(each.args), CommandOutcome(desktop::failure(each.error))) << each.args;
    }
    // Compared once after the loop, so a single case that closed the menu would show up here.
    EXPECT_EQ(menu.generation(), generation);
    EXPECT_TRUE(tray_window().calls.empty());
    EXPECT_TRUE(tray_window().visible.value());
    EXPECT_TRUE(main.calls.empty());
    EXPECT_TRUE(platform.events.emitted.empty());
    EXPECT_EQ(sidecar.shutdowns, 0);
}

TEST_F(TrayMenuActionTest, AFailedEmitAnswersItsTextWithMainShown) {
    // The close event fails as well, yet the menu is hidden and main is shown; the failure to send
    // the choice itself becomes the command's answer.
    platform.events.fail = true;
    EXPECT_EQ(act({{"action", "feedback"}}), CommandOutcome(desktop::failure("no pages")));
    EXPECT_EQ(main.calls, (Calls{"show", "set_focus"}));
    EXPECT_EQ(tray_window().calls, Calls{"hide"});
}

TEST_F(TrayMenuActionTest, WithoutAMainWindowTheChoiceReachesNoOneAndSucceeds) {
    // The map holds a pointer to the fixture's `main`, so the object outlives its entry and its
    // call list can still be read. The event is sent to the label "main" whether or not such a
    // window exists.
    platform.windows.windows.erase("main");
    EXPECT_EQ(act({{"action", "feedback"}}), CommandOutcome("null"));
    EXPECT_EQ(events(), (Calls{"tray-menu tray-menu-close null",
                               R"(main tray-menu-action {"action":"feedback"})"}));
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(TrayMenuActionTest, ExitSavesMainStopsTheSidecarAndEndsWithZero) {
    // Gives the sidecar an endpoint, so that the shutdown has something to clear.
    sidecar.current = SidecarEndpoint{4000, "t"};
    EXPECT_EQ(act({{"action", "exit"}, {"itemId", "whatever"}}), CommandOutcome("null"));
    // The file holds the position and size set in the constructor. The id is ignored for `exit`,
    // and no `tray-menu-action` event follows the close.
    EXPECT_EQ(testing::read_text(state_file()), format_window_state({40, 30, 1300, 700, false}));
    EXPECT_EQ(sidecar.shutdowns, 1);
    EXPECT_FALSE(sidecar.current);
    EXPECT_EQ(platform.loop.exit_code, 0);
    EXPECT_EQ(tray_window().calls, Calls{"hide"});
    EXPECT_EQ(events(), Calls{"tray-menu tray-menu-close null"});
    EXPECT_TRUE(main.calls.empty()) << "main is measured, not shown";
}

// With no window to measure, no state file appears, but that must not hold up the shutdown or the
// exit code.
TEST_F(TrayMenuActionTest, ExitWithoutMainSavesNothingAndStillStopsAndExits) {
    platform.windows.windows.erase("main");
    EXPECT_EQ(act({{"action", "exit"}}), CommandOutcome("null"));
    EXPECT_FALSE(std::filesystem::exists(state_file()));
    EXPECT_EQ(sidecar.shutdowns, 1);
    EXPECT_EQ(platform.loop.exit_code, 0);
}

} // namespace
} // namespace quillarby::desktop
