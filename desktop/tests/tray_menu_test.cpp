/*
 * Drives the tray menu the way the program does, through icon events, page commands and window
 * events, and compares the calls made on fake windows. A right click opens the menu once its page
 * has reported ready and is remembered until then; a left click or a lasting loss of focus closes
 * it. Openings and closings raise a generation counter, which lets delayed focus checks notice
 * that the menu they were armed for is gone. Events are posted to the loop, so tests run it before
 * reading them, and time moves only when a test advances the clock.
 */
#include "tray_menu_action.h"
#include "tray_menu_fixture.h"

#include <gtest/gtest.h>
#include <limits>

namespace quillarby::desktop {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

/// The tray menu over fake windows, events, monitors and the test's clock.
class TrayMenuTest : public testing::TrayMenuFixture {
protected:
    // Building the icon is what installs the handler that `click` calls, so it has to come first.
    TrayMenuTest() { EXPECT_TRUE(menu.build_tray_icon()); }

    void click(TrayIconEventKind kind, TrayMouseButton button, TrayButtonState state,
               ScreenPoint at) {
        icon.handler(TrayIconEvent{kind, button, state, at});
    }
    // Sends both halves of a click as the system would. The press does nothing; the menu reacts to
    // the release.
    void right_click(ScreenPoint at) {
        click(TrayIconEventKind::click, TrayMouseButton::right, TrayButtonState::down, at);
        click(TrayIconEventKind::click, TrayMouseButton::right, TrayButtonState::up, at);
    }
    void left_click() {
        click(TrayIconEventKind::click, TrayMouseButton::left, TrayButtonState::down, {5, 5});
        click(TrayIconEventKind::click, TrayMouseButton::left, TrayButtonState::up, {5, 5});
    }
    // Unlike the icon events this goes through the host core, so argument checks apply. The loop
    // is not run here: events the command posts stay queued until the test calls `run_posted`.
    CommandOutcome call(const std::string& command, nlohmann::json args) {
        std::optional<CommandOutcome> outcome;
        core.invoke(CommandCaller{"tray-menu", true}, command, std::move(args),
                    [&](CommandOutcome answer) { outcome = std::move(answer); });
        return outcome.value_or(desktop::failure("no answer"));
    }
    /// The `tray-menu` window as it is now (the setup hook builds it).
    testing::FakeWindow& window() {
        // Looked up on each call, since tests remove the window and have it built again; a kept
        // reference would go stale. The window has to exist when this is called.
        auto* found = platform.windows.find_window("tray-menu");
        EXPECT_NE(found, nullptr);
        return *static_cast<testing::FakeWindow*>(found);
    }
    /// Builds the window as setup does (a window that shows, hides and focuses like a real one)
    /// and lets its page report `height`.
    void start_ready(double height = 360) {
        // State tracking is switched on before the page reports, and the calls are cleared last,
        // because a height other than the stored 360 already resizes the window.
        menu.ensure_tray_menu_window();
        window().tracks_state = true;
        EXPECT_EQ(call("tray_menu_ready", {{"height", height}}), CommandOutcome("null"));
        window().calls.clear();
    }
    /// The events sent so far, as "target event", and forgets them.
    Calls take_events() {
        // Payloads are left out. Events still queued in the loop are not seen, so run it first.
        Calls seen;
        for (const auto& each : platform.events.emitted) {
            seen.push_back(each.target + " " + each.event);
        }
        platform.events.emitted.clear();
        return seen;
    }
    /// The tray window loses the focus as the window-event hook reports it.
    void lose_focus() {
        // The flag is set before the hook is told, because the delayed check reads the focus from
        // the window and not from the event.
        window().focused = false;
        core.on_window_event("tray-menu", window(), WindowEventKind::focus_lost);
    }
};

TEST_F(TrayMenuTest, BuildsTheIconWithItsSettings) {
    ASSERT_EQ(icon.built.size(), 1u);
    EXPECT_EQ(icon.built[0].id, "main");
    EXPECT_EQ(icon.built[0].tooltip, "Quillarby");
    // The fixture passes no icon image, and the tray icon is built without one.
    EXPECT_FALSE(icon.built[0].icon);

    // A second menu on the same platform with an icon that refuses to build: its error is handed
    // back unchanged.
    testing::FakeTrayIcon broken;
    broken.build_result = desktop::failure("no tray");
    TrayMenu other(
        {platform.windows, platform.events, platform.loop, platform.displays, platform.log, broken},
        "Quillarby", WindowIcon{32, 32, {}});
    EXPECT_EQ(other.build_tray_icon(), Result<>(desktop::failure("no tray")));
    EXPECT_EQ(broken.built.at(0).icon->width, 32u);
}

TEST_F(TrayMenuTest, BuildsItsWindowOnceHiddenFramelessTransparentAndOnTop) {
    menu.ensure_tray_menu_window();
    // The second call must find the existing window and create nothing.
    menu.ensure_tray_menu_window();
    ASSERT_EQ(platform.windows.created.size(), 1u);
    const auto& made = platform.windows.created[0];
    EXPECT_EQ(made.label, "tray-menu");
    EXPECT_EQ(made.page, "tray.html");
    EXPECT_EQ(made.title, "Quillarby");
    EXPECT_EQ(made.size.width, 288);
    EXPECT_EQ(made.size.height, 360);
    EXPECT_FALSE(made.visible || made.resizable || made.decorations);
    EXPECT_TRUE(made.transparent && made.always_on_top && made.skip_taskbar);
    EXPECT_TRUE(made.focusable && made.closable);
}

// Before the page reports, a right click just stores its point and a later one replaces it, so
// neither the window nor the generation changes.
TEST_F(TrayMenuTest, RightClicksBeforeTheReportOpenTheMenuOnceAtTheLastPoint) {
    menu.ensure_tray_menu_window();
    EXPECT_EQ(platform.windows.created.at(0).label, "tray-menu");
    right_click({100, 1060});
    right_click({1900, 1060});
    EXPECT_TRUE(window().calls.empty());
    EXPECT_TRUE(take_events().empty());
    EXPECT_EQ(menu.generation(), 0u);

    EXPECT_EQ(call("tray_menu_ready", {{"height", 219.2}}), CommandOutcome("null"));
    // The first resize comes from the report, 219.2 rounded up to 220, and the second from the
    // opening. For the click at 1900,1060, x is clamped to 1920 - 288 = 1632, and y, 1060 - 8 -
    // 220 = 832, to 1040 - 220 = 820.
    EXPECT_EQ(window().calls, (Calls{"set_inner_size 288x220", "set_inner_size 288x220",
                                     "set_outer_position 1632,820", "show", "set_focus"}));
    platform.loop.run_posted();
    EXPECT_EQ(take_events(), Calls{"tray-menu tray-menu-open"});
    EXPECT_EQ(menu.generation(), 1u);
    EXPECT_EQ(menu.state().anchor, (ScreenPoint{1900, 1060}));
    EXPECT_FALSE(menu.state().pending_open);

    // A later report opens nothing more.
    window().calls.clear();
    EXPECT_EQ(call("tray_menu_ready", {{"height", 220}}), CommandOutcome("null"));
    EXPECT_TRUE(window().calls.empty());
}

TEST_F(TrayMenuTest, IllTypedHeightsFailWithTheArgumentErrorAndChangeNothing) {
    menu.ensure_tray_menu_window();
    right_click({1900, 1060});
    // A report with a bad height is rejected as a whole: the page does not count as ready, and the
    // waiting click is kept for a valid report.
    EXPECT_EQ(call("tray_menu_ready", {{"height", "220"}}),
              CommandOutcome(desktop::failure(
                  R"(Command tray_menu_ready: argument "height" must be a number)")));
    EXPECT_EQ(call("tray_menu_ready", {{"height", nullptr}}),
              CommandOutcome(desktop::failure(
                  R"(Command tray_menu_ready: argument "height" must be a number)")));
    EXPECT_EQ(call("tray_menu_set_height", nlohmann::json::object()),
              CommandOutcome(desktop::failure(
                  R"(Command tray_menu_set_height: argument "height" is missing)")));
    EXPECT_TRUE(window().calls.empty());
    const auto state = menu.state();
    EXPECT_FALSE(state.ready);
    EXPECT_EQ(state.pending_open, (ScreenPoint{1900, 1060}));
    EXPECT_EQ(state.height, 360);

    // A height that is not a finite number is ignored, yet the page counts as ready.
    menu.set_menu_height(std::numeric_limits<double>::infinity());
    EXPECT_EQ(menu.state().height, 360);
    // Marking the page ready hands back the waiting point, so the caller can open the menu there.
    EXPECT_EQ(menu.mark_page_ready(), (ScreenPoint{1900, 1060}));
}

TEST_F(TrayMenuTest, ARightClickOnAnOpenMenuMovesItAndTellsThePageAgain) {
    start_ready();
    right_click({1900, 1060});
    // The menu is not hidden in between. It moves to 960 - 144 = 816 and counts as a new opening,
    // hence generation 2.
    right_click({960, 1060});
    EXPECT_EQ(window().calls,
              (Calls{"set_inner_size 288x360", "set_outer_position 1632,680", "show", "set_focus",
                     "set_inner_size 288x360", "set_outer_position 816,680", "show", "set_focus"}));
    platform.loop.run_posted();
    EXPECT_EQ(take_events(), (Calls{"tray-menu tray-menu-open", "tray-menu tray-menu-open"}));
    EXPECT_EQ(menu.generation(), 2u);
}

// The menu reacts to the release of a right or left click and to a left double click. Presses, the
// middle button, other double clicks and pointer movement must leave the windows, events and
// generation untouched.
TEST_F(TrayMenuTest, OtherIconEventsDoNothing) {
    start_ready();
    const ScreenPoint at{1900, 1060};
    click(TrayIconEventKind::click, TrayMouseButton::right, TrayButtonState::down, at);
    click(TrayIconEventKind::click, TrayMouseButton::left, TrayButtonState::down, at);
    click(TrayIconEventKind::click, TrayMouseButton::middle, TrayButtonState::up, at);
    click(TrayIconEventKind::double_click, TrayMouseButton::right, TrayButtonState::up, at);
    click(TrayIconEventKind::double_click, TrayMouseButton::middle, TrayButtonState::up, at);
    for (auto kind :
         {TrayIconEventKind::enter, TrayIconEventKind::move, TrayIconEventKind::leave}) {
        click(kind, TrayMouseButton::left, TrayButtonState::up, at);
    }
    EXPECT_TRUE(window().calls.empty());
    EXPECT_TRUE(main.calls.empty());
    platform.loop.run_posted();
    EXPECT_TRUE(take_events().empty());
    EXPECT_EQ(menu.generation(), 0u);
}

TEST_F(TrayMenuTest, ALeftClickOrDoubleClickClosesTheMenuAndBringsMainForward) {
    start_ready();
    right_click({1900, 1060});
    window().calls.clear();
    left_click();
    EXPECT_EQ(window().calls, Calls{"hide"});
    EXPECT_EQ(main.calls, (Calls{"show", "set_focus"}));
    platform.loop.run_posted();
    EXPECT_EQ(take_events(), (Calls{"tray-menu tray-menu-open", "tray-menu tray-menu-close"}));

    // With the menu hidden already the close event goes all the same.
    main.calls.clear();
    main.minimized = true;
    // The double click is acted on although its state is `down`, unlike a single click, which
    // waits for the release.
    click(TrayIconEventKind::double_click, TrayMouseButton::left, TrayButtonState::down, {5, 5});
    EXPECT_EQ(main.calls, (Calls{"show", "unminimize", "set_focus"}));
    platform.loop.run_posted();
    EXPECT_EQ(take_events(), Calls{"tray-menu tray-menu-close"});
    // One opening and two closings; the second closing counts even though the menu was already
    // hidden.
    EXPECT_EQ(menu.generation(), 3u);
}

// The retry comes 80 ms after an opening. It needs the same generation, a window known to be
// visible and a focus that is not known to be held. Unreadable values therefore fall on different
// sides: an unknown focus is asked for again, an unknown visibility stops the retry.
TEST_F(TrayMenuTest, TheFocusRetryRefocusesOnlyTheCurrentVisibleUnfocusedMenu) {
    start_ready();
    const struct {
        const char* name;
        std::function<void(testing::FakeWindow&)> meanwhile;
        Calls expected;
    } cases[] = {
        {"focus taken away: focused again", [](auto& w) { w.focused = false; }, {"set_focus"}},
        {"focus unreadable: focused again",
         [](auto& w) { w.focused = std::nullopt; },
         {"set_focus"}},
        {"still focused: nothing", [](auto&) {}, {}},
        {"hidden by its page: nothing",
         [](auto& w) {
             w.visible = false;
             w.focused = false;
         },
         {}},
        {"visibility unreadable: nothing",
         [](auto& w) {
             w.visible = std::nullopt;
             w.focused = false;
         },
         {}},
        {"closed meanwhile: nothing",
         [this](auto& w) {
             // After the close the window is made to look visible and unfocused again, so the
             // changed generation is the one thing left to stop the retry.
             menu.close_tray_menu();
             w.visible = true;
             w.focused = false;
             w.calls.clear();
         },
         {}},
    };
    for (const auto& each : cases) {
        right_click({1900, 1060});
        window().calls.clear();
        each.meanwhile(window());
        // Stops 1 ms short of the retry, so that a delay that is too short shows up too.
        platform.loop.advance(79ms);
        EXPECT_TRUE(window().calls.empty()) << each.name;
        platform.loop.advance(1ms);
        EXPECT_EQ(window().calls, each.expected) << each.name;
        // Hides the menu again, so the next case starts from a closed one.
        menu.close_tray_menu();
        window().calls.clear();
    }
}

TEST_F(TrayMenuTest, LosingTheFocusClosesTheMenuAfterTheDelay) {
    start_ready();
    // Makes the retry at 80 ms fail, otherwise it would win the focus back and the menu would
    // stay.
    window().failing = {{"set_focus", "refused"}};
    right_click({1900, 1060});
    platform.loop.run_posted();
    take_events();
    const auto opened = menu.generation();

    lose_focus();
    // The check runs 240 ms after the loss; 239 ms must not be enough.
    platform.loop.advance(239ms);
    EXPECT_TRUE(window().visible.value());
    platform.loop.advance(1ms);
    EXPECT_FALSE(window().visible.value());
    EXPECT_EQ(menu.generation(), opened + 1);
    platform.loop.run_posted();
    EXPECT_EQ(take_events(), Calls{"tray-menu tray-menu-close"});
}

TEST_F(TrayMenuTest, AReopeningOrARegainedFocusWithinTheDelayKeepsTheMenu) {
    start_ready();
    // The focus retries do not win the focus back, so only the generation keeps the menu open.
    window().failing = {{"set_focus", "refused"}};
    right_click({1900, 1060});

    // A second right click takes the focus from the menu first, then reopens it.
    lose_focus();
    platform.loop.advance(100ms);
    // Reopens at 100 ms. The check armed by the first loss wakes at 240 ms, finds a newer
    // generation and leaves the menu alone, even though the window is unfocused again.
    right_click({960, 1060});
    window().focused = false;
    platform.loop.advance(200ms);
    EXPECT_TRUE(window().visible.value());

    // The focus leaves and comes back on its own.
    lose_focus();
    platform.loop.advance(120ms);
    // The focus is back 120 ms after the loss, so the check at 240 ms finds it held. The
    // generation has not changed this time.
    window().focused = true;
    platform.loop.advance(200ms);
    EXPECT_TRUE(window().visible.value());

    // Focus lost after the page hid its window itself: nothing to close.
    window().calls.clear();
    lose_focus();
    window().visible = false;
    const auto generation = menu.generation();
    platform.loop.advance(300ms);
    EXPECT_TRUE(window().calls.empty());
    EXPECT_EQ(menu.generation(), generation);
    // No check is left waiting and none has armed itself again.
    EXPECT_EQ(platform.loop.active_timers(), 0u);
}

// A regained focus does not cancel the pending check, and a second loss does not restart its
// delay. The menu closes when that loss is only 90 ms old, well before its own check would be due.
TEST_F(TrayMenuTest, EveryPendingCloseOfTheCurrentOpeningChecksOnItsOwn) {
    start_ready();
    window().failing = {{"set_focus", "refused"}};
    right_click({1900, 1060});
    lose_focus();
    platform.loop.advance(100ms);
    window().focused = true;
    platform.loop.advance(50ms);
    lose_focus();
    // The first check wakes 240 ms after the first loss and finds the focus gone again.
    platform.loop.advance(90ms);
    EXPECT_FALSE(window().visible.value());
}

// A report is rounded and clamped first and then compared with the stored height; an equal result
// causes no window call. While the menu is visible a change also moves it, so that it still fits
// the work area around the click that opened it.
TEST_F(TrayMenuTest, HeightReportsResizeAndRePlaceAVisibleMenu) {
    start_ready(200);
    const struct {
        double reported;
        Calls expected;
    } hidden[] = {
        {199.4, {}}, // rounds up to the stored 200
        {std::numeric_limits<double>::quiet_NaN(), {}},
        {201, {"set_inner_size 288x201"}}, // hidden and never opened: only resized
    };
    for (const auto& each : hidden) {
        EXPECT_EQ(call("tray_menu_set_height", {{"height", each.reported}}),
                  CommandOutcome("null"));
        EXPECT_EQ(window().calls, each.expected) << each.reported;
        window().calls.clear();
    }

    right_click({1900, 1060});
    window().calls.clear();
    const struct {
        double reported;
        Calls expected;
    } visible[] = {
        {201.9, {"set_inner_size 288x202", "set_outer_position 1632,838"}},
        {900, {"set_inner_size 288x460", "set_outer_position 1632,580"}},
        {460.2, {}},
        {0, {"set_inner_size 288x140", "set_outer_position 1632,900"}},
    };
    for (const auto& each : visible) {
        (void)call("tray_menu_set_height", {{"height", each.reported}});
        EXPECT_EQ(window().calls, each.expected) << each.reported;
        window().calls.clear();
    }
    // The clamped height is what gets stored, not the reported 0.
    EXPECT_EQ(menu.state().height, 140);

    // The next opening uses the stored height; a hidden menu is resized only.
    menu.close_tray_menu();
    window().calls.clear();
    (void)call("tray_menu_set_height", {{"height", 300}});
    EXPECT_EQ(window().calls, Calls{"set_inner_size 288x300"});
}

TEST_F(TrayMenuTest, SizesInThePixelsOfTheWindowsScaleAndPlacesAtTheMonitors) {
    platform.displays.list = {MonitorInfo{{0, 0, 2880, 1620}, {0, 0, 2880, 1560}, 1.5}};
    start_ready();
    // The window has a scale of its own besides the monitor's, so both are set. The size becomes
    // 288 x 1.5 = 432 by 360 x 1.5 = 540, and the position is clamped to 2880 - 432 = 2448 and
    // 1560 - 540 = 1020.
    window().scale = 1.5;
    right_click({2850, 1590});
    EXPECT_EQ(window().calls.at(0), "set_inner_size 432x540");
    EXPECT_EQ(window().calls.at(1), "set_outer_position 2448,1020");
}

// Without a monitor there is no work area to clamp to, so the move is skipped, but the menu is
// still sized, shown and focused.
TEST_F(TrayMenuTest, APointOnNoMonitorOpensTheMenuWhereItWas) {
    start_ready();
    right_click({5000, 5000});
    EXPECT_EQ(window().calls, (Calls{"set_inner_size 288x360", "show", "set_focus"}));
}

TEST_F(TrayMenuTest, WindowErrorsAreDroppedAndTheOpeningGoesOn) {
    start_ready();
    window().failing = {
        {"set_inner_size", "x"}, {"set_outer_position", "x"}, {"show", "x"}, {"set_focus", "x"}};
    platform.events.fail = true;
    right_click({1900, 1060});
    // All four window calls are attempted although each one fails, and the failing event does not
    // undo the opening either.
    EXPECT_EQ(window().calls.size(), 4u);
    EXPECT_EQ(menu.generation(), 1u);
    EXPECT_EQ(platform.loop.active_timers(), 1u) << "the focus retry is armed";
}

TEST_F(TrayMenuTest, ARebuiltWindowWaitsForItsNewPageBeforeOpening) {
    start_ready(220);
    right_click({1900, 1060});
    const auto opened = menu.generation();
    // A close request destroyed the window.
    platform.windows.windows.erase("tray-menu");
    platform.loop.run_posted();
    take_events();

    // This click builds a second window and becomes the waiting point instead of opening at once.
    // The click at 1700 then replaces it, giving x = 1700 - 144 = 1556.
    right_click({1800, 1060});
    ASSERT_EQ(platform.windows.created.size(), 2u);
    EXPECT_TRUE(window().calls.empty()) << "not shown before its page listens";
    EXPECT_EQ(menu.generation(), opened);
    right_click({1700, 1060});
    EXPECT_TRUE(window().calls.empty());

    EXPECT_EQ(call("tray_menu_ready", {{"height", 220}}), CommandOutcome("null"));
    // A single resize this time: the reported 220 equals the stored height, so only the opening
    // sets the size.
    EXPECT_EQ(window().calls, (Calls{"set_inner_size 288x220", "set_outer_position 1556,820",
                                     "show", "set_focus"}));
    platform.loop.run_posted();
    EXPECT_EQ(take_events(), Calls{"tray-menu tray-menu-open"});
}

TEST_F(TrayMenuTest, AWindowThatCannotBeBuiltIsReportedAndTriedAgain) {
    platform.windows.failing.emplace("tray-menu", "no web view");
    menu.ensure_tray_menu_window();
    EXPECT_EQ(platform.log.lines, Calls{"Unable to open tray menu: no web view"});
    // Without a page, right clicks only record the point; left clicks still work.
    right_click({1900, 1060});
    left_click();
    EXPECT_EQ(main.calls, (Calls{"show", "set_focus"}));
    // The close made by the left click does not discard the waiting point.
    EXPECT_EQ(menu.state().pending_open, (ScreenPoint{1900, 1060}));

    // A page that reports all the same (the window was lost after it was ready): each opening
    // tries to build the window again.
    (void)call("tray_menu_ready", {{"height", 200}});
    right_click({1900, 1060});
    // One line each from the first build, from the opening that the report triggers for the
    // waiting point, and from the last right click. Openings that fail this way do not raise the
    // generation.
    EXPECT_EQ(platform.log.lines.size(), 3u);
    EXPECT_EQ(menu.generation(), 1u) << "only the left click's close";
}

} // namespace
} // namespace quillarby::desktop
