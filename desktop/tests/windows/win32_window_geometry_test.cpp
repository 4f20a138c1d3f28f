// A window's geometry round-trips through the stored window state: saved from one window,
// restored onto another, it gives the same outer position, inner size and maximize state; a
// hidden window maximized by the restore stays hidden until it is shown.

#include "main_window.h"
#include "std_file_system.h"
#include "win32_displays.h"
#include "win32_frame_window.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace quillarby::desktop::windows_host {
namespace {

/// The state file in a folder of its own, removed at the end.
class StateFile : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t folder[MAX_PATH];
        GetWindowsDirectoryW(folder, MAX_PATH);
        folder_ = std::filesystem::path(folder) / "Temp" /
                  ("quillarby-geometry-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path path() const { return folder_ / "main-window-state.json"; }
    std::filesystem::path folder_;
    StdFileSystem files;
    Win32Displays displays;
};

std::unique_ptr<Win32FrameWindow> make_window() {
    auto window = Win32FrameWindow::create("geometry", {800, 600});
    EXPECT_TRUE(window.has_value()) << window.error();
    return std::move(*window);
}

TEST_F(StateFile, GeometryRoundTripsThroughTheWindowState) {
    struct Case {
        PhysicalPosition position;
        PhysicalSize size;
    };
    // Windows keeps a window within its screen, so the cases fit the first monitor's work area
    // whatever the test display's size.
    const auto monitors = displays.monitors();
    ASSERT_FALSE(monitors.empty());
    const MonitorBounds area = monitors.front().work_area;
    const auto fit = [&](PhysicalPosition offset, PhysicalSize wanted) {
        const auto room_width = static_cast<std::uint32_t>(std::max(1, area.width - offset.x - 40));
        const auto room_height =
            static_cast<std::uint32_t>(std::max(1, area.height - offset.y - 40));
        return Case{{area.left + offset.x, area.top + offset.y},
                    {std::min(wanted.width, room_width), std::min(wanted.height, room_height)}};
    };
    const Case cases[] = {fit({100, 120}, {1200, 700}), fit({40, 30}, {1120, 640})};
    for (const Case& c : cases) {
        const auto saved = make_window();
        ASSERT_TRUE(saved->set_inner_size(c.size));
        ASSERT_TRUE(saved->set_outer_position(c.position));
        save_main_window_state(*saved, files, path());
        ASSERT_TRUE(std::filesystem::exists(path()));

        const auto restored = make_window();
        restore_main_window_state(*restored, files, displays, path());
        EXPECT_EQ(restored->outer_position(), c.position);
        EXPECT_EQ(restored->inner_size(), c.size);
        EXPECT_EQ(restored->is_maximized(), false);
        EXPECT_EQ(restored->is_visible(), false);
    }
}

TEST_F(StateFile, AMaximizedWindowIsRestoredMaximized) {
    const auto saved = make_window();
    ASSERT_TRUE(saved->set_inner_size({1200, 700}));
    ASSERT_TRUE(saved->set_outer_position({100, 100}));
    ASSERT_TRUE(saved->maximize());
    ASSERT_EQ(saved->is_maximized(), true);
    save_main_window_state(*saved, files, path());
    const std::optional<std::string> text = files.read_file(path());
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("\"maximized\": true"), std::string::npos) << *text;

    const auto restored = make_window();
    restore_main_window_state(*restored, files, displays, path());
    EXPECT_EQ(restored->is_maximized(), true);
    // The restore happens before the window is shown: it stays hidden until then.
    EXPECT_EQ(restored->is_visible(), false);
    ASSERT_TRUE(restored->show());
    EXPECT_EQ(restored->is_visible(), true);
    EXPECT_NE(IsZoomed(restored->handle()), FALSE);
    EXPECT_EQ(restored->is_maximized(), true);
}

TEST(HiddenWindow, MaximizesWhenShownAndNotBefore) {
    const auto window = make_window();
    ASSERT_TRUE(window->maximize());
    EXPECT_EQ(window->is_visible(), false);
    EXPECT_EQ(window->is_maximized(), true);
    // Taken back before the window is shown: it shows in its normal size.
    ASSERT_TRUE(window->unmaximize());
    EXPECT_EQ(window->is_maximized(), false);
    ASSERT_TRUE(window->show());
    EXPECT_EQ(IsZoomed(window->handle()), FALSE);
    // A visible window maximizes at once.
    ASSERT_TRUE(window->maximize());
    EXPECT_NE(IsZoomed(window->handle()), FALSE);
}

} // namespace
} // namespace quillarby::desktop::windows_host
