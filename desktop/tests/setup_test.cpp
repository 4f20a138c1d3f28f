/*
 * Runs the program's setup against fakes of the platform, window, tray, shortcut service and
 * sidecar, with its files in a temporary directory. A test first writes saved state or scripts a
 * failure, then calls run() and reads what the fakes recorded. A failing tray icon, window display
 * or sidecar start ends setup with that error, while shortcut and focus failures do not. The
 * sidecar comes last, so its start count also tells whether setup got through the earlier steps.
 */
#include "fakes.h"
#include "setup.h"
#include "std_file_system.h"
#include "window_state.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

class Setup : public ::testing::Test {
protected:
    Setup() {
        // The roaming folder is only named here, and a test that needs it creates it. The app
        // folder has to exist already, because write_config opens a file in it and a file stream
        // creates no directories.
        platform.environment.roaming = dir.path() / "roaming";
        platform.environment.variables["QUILLARBY_APP_DIR"] = dir.path() / "app";
        std::filesystem::create_directories(dir.path() / "app");
        platform.windows.windows["main"] = &main;
        seams.sidecar = &sidecar;
        seams.toggle_shortcut = &toggle;
        seams.tray = &tray;
    }
    // Has an effect only when called before run(), which is when the configuration is read.
    void write_config(const std::string& text) {
        std::ofstream(dir.path() / "app" / "vx_config.json", std::ios::binary) << text;
    }
    // The seams are passed at the time of the call, so a test can still replace or clear one in
    // its body.
    Result<> run() { return setup_app(context, platform.services(), seams); }

    testing::TempDir dir;
    AppContext context = build_app_context(nullptr);
    testing::FakeWindow main;
    testing::FakePlatform platform;
    // Declared before `toggle`, whose initializer uses it; members are constructed in declaration
    // order.
    GlobalShortcutState shortcut;
    testing::FakeSidecar sidecar;
    testing::FakeToggleShortcut toggle{shortcut};
    testing::FakeTray tray;
    HostSeams seams;
};

TEST_F(Setup, RunsEveryStepInOrderAndStartsTheSidecarLast) {
    EXPECT_EQ(run(), Result<>());
    // No configuration file exists in this test, so the chord requested is the default one.
    EXPECT_EQ(toggle.requested, (std::vector<std::optional<std::string>>{"Primary+Shift+KeyR"}));
    EXPECT_EQ(tray.calls, (std::vector<std::string>{"build_tray_icon", "ensure_tray_menu_window"}));
    EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "set_focus"}));
    EXPECT_EQ(sidecar.starts, 1);
    EXPECT_TRUE(platform.log.lines.empty());
}

TEST_F(Setup, ReadsTheChordFromTheAppDataDirectory) {
    write_config(
        R"({"shortcuts":{"overrides":{"app.window.toggleVisibility":["Alt+Q","Alt+W"]}}})");
    EXPECT_EQ(run(), Result<>());
    // Of the two chords in the override only the first is requested.
    EXPECT_EQ(toggle.requested, (std::vector<std::optional<std::string>>{"Alt+Q"}));
}

TEST_F(Setup, AnEntryThatIsNoChordListLeavesNoShortcut) {
    write_config(R"({"shortcuts":{"overrides":{"app.window.toggleVisibility":[]}}})");
    EXPECT_EQ(run(), Result<>());
    // An empty list does not bring the default back: the request carries no chord at all, and
    // nothing is logged because this is not a failure.
    EXPECT_EQ(toggle.requested, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(platform.log.lines.empty());
}

TEST_F(Setup, AFailedRegistrationIsPrintedAndRetriedOnceWithTheDefault) {
    write_config(R"({"shortcuts":{"overrides":{"app.window.toggleVisibility":["+"]}}})");
    // Both the configured chord and the default are refused. Only the first refusal reaches the
    // log, there is no third request, and setup still goes on to the sidecar.
    toggle.answers = {failure("Global shortcut cannot be empty"),
                      failure("Unable to register global shortcut: taken")};
    EXPECT_EQ(run(), Result<>());
    EXPECT_EQ(toggle.requested,
              (std::vector<std::optional<std::string>>{"+", "Primary+Shift+KeyR"}));
    EXPECT_EQ(
        platform.log.lines,
        (std::vector<std::string>{"Global shortcut cannot be empty; falling back to the default "
                                  "global shortcut"}));
    EXPECT_EQ(sidecar.starts, 1);
}

TEST_F(Setup, WithoutAShortcutServiceTheProgramStartsWithoutAShortcut) {
    // With no service there is nothing to retry on, yet the log line has the same fallback ending
    // and setup succeeds.
    seams.toggle_shortcut = nullptr;
    EXPECT_EQ(run(), Result<>());
    EXPECT_EQ(platform.log.lines,
              (std::vector<std::string>{"Global shortcuts are not available; falling "
                                        "back to the default global shortcut"}));
}

TEST_F(Setup, RestoresTheSavedGeometryBeforeShowing) {
    const auto state_file =
        dir.path() / "roaming" / "com.quillarby.desktop" / "main-window-state.json";
    std::filesystem::create_directories(state_file.parent_path());
    // The program's own formatter writes the file, so the test does not depend on its text layout.
    // The values are x, y, width, height and the maximized flag.
    std::ofstream(state_file) << format_window_state({-8, 0, 1360, 760, true});
    EXPECT_EQ(run(), Result<>());
    // Size and position are set after the window leaves the maximized state, and the saved flag
    // maximizes it again before it is shown. The negative x is passed on unchanged.
    EXPECT_EQ(main.calls, (std::vector<std::string>{"unmaximize", "set_inner_size 1360x760",
                                                    "set_outer_position -8,0", "maximize", "show",
                                                    "set_focus"}));
}

TEST_F(Setup, TrayIconFailureEndsSetupBeforeTheWindowAndSidecar) {
    tray.icon_result = failure("no tray");
    EXPECT_EQ(run(), Result<>(failure("no tray")));
    // The tray menu window is not attempted once the icon has failed.
    EXPECT_EQ(tray.calls, std::vector<std::string>{"build_tray_icon"});
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(sidecar.starts, 0);
}

TEST_F(Setup, ShowFailureEndsSetupWhileFocusFailureDoesNot) {
    main.failing = {{"set_focus", "no focus"}};
    EXPECT_EQ(run(), Result<>());
    // The assignment replaces the earlier script, so only `show` fails in the second run.
    main.failing = {{"show", "cannot show"}};
    EXPECT_EQ(run(), Result<>(failure("cannot show")));
    // The count spans both runs: the first started the sidecar despite the focus failure, the
    // second ended before reaching it.
    EXPECT_EQ(sidecar.starts, 1);
}

TEST_F(Setup, NoMainWindowStillStartsTheSidecar) {
    platform.windows.windows.clear();
    EXPECT_EQ(run(), Result<>());
    EXPECT_EQ(tray.calls.size(), 2u);
    EXPECT_EQ(sidecar.starts, 1);
}

TEST_F(Setup, SidecarErrorBecomesTheSetupError) {
    sidecar.start_result =
        failure("Bundled sidecar failed integrity verification and will not be started.");
    const auto error = run();
    ASSERT_FALSE(error);
    // The window is already shown and focused when the sidecar fails, since that step comes later.
    EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "set_focus"}));
    // An error from the setup hook gets a longer prefix than one from creating the window, which
    // follows "Failed to setup app: " directly.
    EXPECT_EQ(setup_hook_failure_message(error.error()),
              "Failed to setup app: error encountered during setup hook: Bundled sidecar failed "
              "integrity verification and will not be started.");
    EXPECT_EQ(window_creation_failure_message("no display"), "Failed to setup app: no display");
}

} // namespace
} // namespace quillarby::desktop
