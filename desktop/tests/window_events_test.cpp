/*
 * Drives the host core with window events and page loads and checks what reaches the fakes and the
 * disk. The window's label decides the outcome: the main window saves its state and stops the
 * sidecar, the chat window is hidden, and the tray menu passes its loss of focus to the tray. Each
 * test gets its own temporary folder as the roaming directory, so the files it reads are those of
 * its own run.
 */
#include "fakes.h"
#include "host_core.h"
#include "window_state.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

// `core` is declared last because it is built from the platform's services. The constructor body
// runs after that, so the roaming folder and the sidecar are set on a core that already exists.
class WindowEvents : public ::testing::Test {
protected:
    WindowEvents() {
        platform.environment.roaming = dir.path() / "roaming";
        core.seams().sidecar = &sidecar;
        main.position = PhysicalPosition{-8, 0};
        main.size = PhysicalSize{1360, 760};
    }
    // Keeps a missing file (nullopt) apart from an empty one.
    std::optional<std::string> read(const std::filesystem::path& path) {
        if (!std::filesystem::exists(path)) {
            return std::nullopt;
        }
        return testing::read_text(path);
    }
    std::filesystem::path state_file() {
        return dir.path() / "roaming" / "com.quillarby.desktop" / "main-window-state.json";
    }

    testing::TempDir dir;
    testing::FakePlatform platform;
    testing::FakeSidecar sidecar;
    testing::FakeWindow main;
    HostCore core{build_app_context(nullptr), platform.services()};
};

TEST_F(WindowEvents, ClosingMainSavesStopsTheSidecarAndExitsWithZero) {
    sidecar.current = SidecarEndpoint{1, "t"};
    EXPECT_EQ(core.on_window_event("main", main, WindowEventKind::close_requested),
              (WindowEventResponse{.prevent_close = true, .exit_code = 0}));
    // The negative position is kept as it is. The test itself creates none of the folders on this
    // path.
    EXPECT_EQ(read(state_file()), format_window_state({-8, 0, 1360, 760, false}));
    EXPECT_EQ(sidecar.shutdowns, 1);

    // A small window still exits, and the file keeps its previous content.
    main.size = PhysicalSize{600, 300};
    // The position changes along with the size, so any write at this point would show up in the
    // file.
    main.position = PhysicalPosition{5, 5};
    EXPECT_EQ(core.on_window_event("main", main, WindowEventKind::close_requested).exit_code, 0);
    EXPECT_EQ(read(state_file()), format_window_state({-8, 0, 1360, 760, false}));
    EXPECT_EQ(sidecar.shutdowns, 2);
}

// Here the window is already going away, so there is no close to prevent and the default response
// is expected; saving and the shutdown happen all the same.
TEST_F(WindowEvents, DestroyingMainSavesAndStopsTheSidecarWithoutExitRequest) {
    EXPECT_EQ(core.on_window_event("main", main, WindowEventKind::destroyed),
              WindowEventResponse{});
    EXPECT_TRUE(read(state_file()));
    EXPECT_EQ(sidecar.shutdowns, 1);
}

// Hiding is made to fail, and the response must still prevent the close. The fake lists the failed
// call too, which proves the attempt.
TEST_F(WindowEvents, ClosingChatOnlyHidesIt) {
    testing::FakeWindow chat;
    chat.failing = {{"hide", "cannot hide"}};
    EXPECT_EQ(core.on_window_event("chat", chat, WindowEventKind::close_requested),
              (WindowEventResponse{.prevent_close = true, .exit_code = std::nullopt}));
    EXPECT_EQ(chat.calls, std::vector<std::string>{"hide"});
    EXPECT_EQ(sidecar.shutdowns, 0);
}

TEST_F(WindowEvents, TrayMenuFocusLossGoesToTheTrayOtherEventsDoNothing) {
    testing::FakeTray tray;
    core.seams().tray = &tray;
    testing::FakeWindow menu;
    EXPECT_EQ(core.on_window_event("tray-menu", menu, WindowEventKind::focus_lost),
              WindowEventResponse{});
    EXPECT_EQ(core.on_window_event("tray-menu", menu, WindowEventKind::close_requested),
              WindowEventResponse{});
    EXPECT_EQ(core.on_window_event("main", main, WindowEventKind::focus_lost),
              WindowEventResponse{});
    // Labels are compared with their case: "Main" is not the main window, so nothing is saved or
    // stopped.
    EXPECT_EQ(core.on_window_event("Main", main, WindowEventKind::close_requested),
              WindowEventResponse{});
    EXPECT_EQ(tray.calls, std::vector<std::string>{"menu_focus_lost"});
    EXPECT_TRUE(menu.calls.empty());
    EXPECT_EQ(sidecar.shutdowns, 0);
}

// The line is logged on each load of the main page, but the file is written only once the variable
// names a folder. A second load replaces the content, so just the about line remains. Three main
// loads make three lines; the chat and tray menu pages add none.
TEST_F(WindowEvents, MainPageLoadIsPrintedAndWrittenWhileTheVariableIsPresent) {
    core.on_page_loaded("main", "quillarby", "localhost");
    EXPECT_EQ(platform.log.lines,
              std::vector<std::string>{"Desktop UI loaded from quillarby://localhost"});
    EXPECT_FALSE(read(dir.path() / "roaming" / "com.quillarby.desktop" / "desktop-ui-load.txt"));

    platform.environment.variables["QUILLARBY_APP_DIR"] = dir.path();
    core.on_page_loaded("main", "quillarby", "localhost");
    core.on_page_loaded("main", "about", "");
    EXPECT_EQ(read(dir.path() / "desktop-ui-load.txt"), "Desktop UI loaded from about://");
    EXPECT_EQ(platform.log.lines.back(), "Desktop UI loaded from about://");

    core.on_page_loaded("chat", "quillarby", "localhost");
    core.on_page_loaded("tray-menu", "quillarby", "localhost");
    EXPECT_EQ(platform.log.lines.size(), 3u);
}

TEST_F(WindowEvents, PageLoadFileFollowsTheApplicationDataDirectory) {
    // A folder that does not exist: nothing is written, nothing is reported.
    platform.environment.variables["QUILLARBY_APP_DIR"] = dir.path() / "missing";
    // The missing folder is not created, but the load is still logged, which is why two lines are
    // counted at the end.
    core.on_page_loaded("main", "quillarby", "localhost");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));

    // Present but empty: the roaming folder of the identifier, when it exists.
    platform.environment.variables["QUILLARBY_APP_DIR"] = "";
    // Created by the test, because the load file is only written to a folder that exists.
    std::filesystem::create_directories(dir.path() / "roaming" / "com.quillarby.desktop");
    core.on_page_loaded("main", "quillarby", "localhost");
    EXPECT_EQ(read(dir.path() / "roaming" / "com.quillarby.desktop" / "desktop-ui-load.txt"),
              "Desktop UI loaded from quillarby://localhost");
    EXPECT_EQ(platform.log.lines.size(), 2u);
}

} // namespace
} // namespace quillarby::desktop
