/*
 * Checks how the main window's geometry is saved and brought back. Saving measures the window,
 * refuses sizes that are too small and writes a short JSON record; restoring parses that record
 * strictly, checks it against the monitors, clamps the size and applies the result in a fixed
 * order. The value steps are tested first, on tables of cases at their limits. A fixture then runs
 * saving and restoring whole, with real files in a temporary folder and a fake window and displays
 * that stand in for the desktop. The last test covers bringing the main window to the front.
 */
#include "fakes.h"
#include "json_nesting_limit.h"
#include "main_window.h"
#include "std_file_system.h"
#include "window_state.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

using testing::FakeWindow;
using testing::TempDir;

// The text is compared byte for byte: fixed member order, two spaces of indentation and no line
// end after the closing brace.
TEST(WindowStateFormat, WritesTheExactSevenLines) {
    EXPECT_EQ(format_window_state({-8, 0, 1360, 760, false}),
              "{\n  \"x\": -8,\n  \"y\": 0,\n  \"width\": 1360,\n  \"height\": 760,\n"
              "  \"maximized\": false\n}");
    // The extremes show that a position takes the full signed 32-bit range and a size the full
    // unsigned one; a signed width could not print 4294967295.
    EXPECT_EQ(format_window_state({-2147483648, 2147483647, 4294967295u, 0, true}),
              "{\n  \"x\": -2147483648,\n  \"y\": 2147483647,\n  \"width\": 4294967295,\n"
              "  \"height\": 0,\n  \"maximized\": true\n}");
}

TEST(WindowStateFormat, ReadsBackWhatItWrites) {
    // Every number differs, so two swapped fields would be noticed.
    const MainWindowState state{-1920, 33, 2560, 1400, true};
    EXPECT_EQ(parse_window_state(format_window_state(state)), state);
}

// One input for the reader; an expected nullopt means that the whole record is refused. The name
// becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct ReaderCase {
    const char* name;
    const char* text;
    std::optional<MainWindowState> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReaderCase. A case is then printed as its name.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowStateReader : public ::testing::TestWithParam<ReaderCase> {};

// The two forms are an object with the five members in any order and an array of exactly five
// elements in field order.
TEST_P(WindowStateReader, AcceptsOnlyTheTwoForms) {
    EXPECT_EQ(parse_window_state(GetParam().text), GetParam().expected) << GetParam().text;
}

const MainWindowState kSample{10, 20, 1300, 700, false};

// Refusal is strict about form, not just value: 10.0 and 1e1 both equal ten but are no integers,
// and 0 is no false. A repeated x is refused even with the same value, yet inside the ignored
// "extra" member a may repeat and x may be a string. 2147483648 and 4294967296 are each one past
// the limit of their field. White space around the record is accepted, a byte order mark is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStateReader,
    ::testing::Values(
        ReaderCase{"object", R"({"x":10,"y":20,"width":1300,"height":700,"maximized":false})",
                   kSample},
        ReaderCase{"other_order", R"({"maximized":false,"height":700,"width":1300,"y":20,"x":10})",
                   kSample},
        ReaderCase{"extra_members",
                   R"({"x":10,"extra":{"a":[1,{"x":"no"}],"a":2},"y":20,"width":1300,)"
                   R"("height":700,"maximized":false,"note":"x"})",
                   kSample},
        ReaderCase{"array", "[10, 20, 1300, 700, false]", kSample},
        ReaderCase{"white_space_around", " \t\r\n[10,20,1300,700,false]\n\r\t ", kSample},
        ReaderCase{"range_limits",
                   R"({"x":-2147483648,"y":2147483647,"width":4294967295,"height":0,)"
                   R"("maximized":true})",
                   MainWindowState{-2147483648, 2147483647, 4294967295u, 0, true}},
        ReaderCase{"byte_order_mark",
                   "\xEF\xBB\xBF{\"x\":10,\"y\":20,\"width\":1300,\"height\":700,"
                   "\"maximized\":false}",
                   std::nullopt},
        ReaderCase{"missing_maximized", R"({"x":10,"y":20,"width":1300,"height":700})",
                   std::nullopt},
        ReaderCase{"repeated_member",
                   R"({"x":10,"x":10,"y":20,"width":1300,"height":700,"maximized":false})",
                   std::nullopt},
        ReaderCase{"negative_width",
                   R"({"x":10,"y":20,"width":-1300,"height":700,"maximized":false})", std::nullopt},
        ReaderCase{"fractional_x",
                   R"({"x":10.5,"y":20,"width":1300,"height":700,"maximized":false})",
                   std::nullopt},
        ReaderCase{"integral_float",
                   R"({"x":10.0,"y":20,"width":1300,"height":700,"maximized":false})",
                   std::nullopt},
        ReaderCase{"exponent", R"({"x":1e1,"y":20,"width":1300,"height":700,"maximized":false})",
                   std::nullopt},
        ReaderCase{"x_out_of_range",
                   R"({"x":2147483648,"y":20,"width":1300,"height":700,"maximized":false})",
                   std::nullopt},
        ReaderCase{"width_out_of_range",
                   R"({"x":1,"y":20,"width":4294967296,"height":700,"maximized":false})",
                   std::nullopt},
        ReaderCase{"maximized_as_number",
                   R"({"x":10,"y":20,"width":1300,"height":700,"maximized":0})", std::nullopt},
        ReaderCase{"width_as_string",
                   R"({"x":10,"y":20,"width":"1300","height":700,"maximized":false})",
                   std::nullopt},
        ReaderCase{"trailing_text",
                   R"({"x":10,"y":20,"width":1300,"height":700,"maximized":false} x)",
                   std::nullopt},
        ReaderCase{"second_value", "[10,20,1300,700,false][1]", std::nullopt},
        ReaderCase{"four_elements", "[10,20,1300,700]", std::nullopt},
        ReaderCase{"six_elements", "[10,20,1300,700,false,1]", std::nullopt},
        ReaderCase{"nested_array_element", "[10,20,[1300],700,false]", std::nullopt},
        ReaderCase{"plain_number", "10", std::nullopt},
        ReaderCase{"invalid_utf8_in_extra",
                   "{\"x\":10,\"y\":20,\"width\":1300,\"height\":700,\"maximized\":false,"
                   "\"n\":\"\xC3\x28\"}",
                   std::nullopt},
        ReaderCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowStateReaderNesting, ExtraMembersNestWithinTheLimitOfEveryDocument) {
    // Builds a valid record whose extra member nests to the given depth. For depth 3 the object is
    // level one and "[[]]" adds the other two.
    const auto with_extra = [](std::size_t depth) {
        // The record itself is the first level.
        return R"({"x":10,"y":20,"width":1300,"height":700,"maximized":false,"extra":)" +
               std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    EXPECT_EQ(parse_window_state(with_extra(kMaxJsonNesting)), kSample);
    // One level too many refuses the whole record, though its five known members are good.
    EXPECT_EQ(parse_window_state(with_extra(kMaxJsonNesting + 1)), std::nullopt);
    // A recursive reader without a limit would run out of stack on input this deep.
    EXPECT_EQ(parse_window_state(with_extra(1'000'000)), std::nullopt);
}

// A saved geometry and whether it counts as visible on the monitor under test.
struct MonitorCase {
    const char* name;
    MainWindowState state;
    bool on_monitor;
};

void PrintTo(const MonitorCase& c, std::ostream* out) {
    *out << c.name;
}

class MonitorTest : public ::testing::TestWithParam<MonitorCase> {};

// The only monitor: (0, 0) 1920 x 1080.
TEST_P(MonitorTest, NeedsMoreThanEightyPixelsFromEachSide) {
    EXPECT_EQ(lies_on_monitor(GetParam().state, MonitorBounds{0, 0, 1920, 1080}),
              GetParam().on_monitor);
}

// Each pair sits on either side of one border. On the left, -1200 + 1280 leaves 80 pixels inside,
// which is not enough, while -1199 leaves 81. On the right, 1920 - 1840 is 80; at the top, -620 +
// 700 is 80; at the bottom, 1080 - 1000 is 80. In the last case 2147483000 + 4000 wraps around to
// -2147480296.
INSTANTIATE_TEST_SUITE_P(
    Borders, MonitorTest,
    ::testing::Values(
        MonitorCase{"left_exactly_80", {-1200, 100, 1280, 700, false}, false},
        MonitorCase{"left_81", {-1199, 100, 1280, 700, false}, true},
        MonitorCase{"right_exactly_80", {1840, 100, 1280, 700, false}, false},
        MonitorCase{"right_81", {1839, 100, 1280, 700, false}, true},
        MonitorCase{"top_exactly_80", {100, -620, 1280, 700, false}, false},
        MonitorCase{"top_81", {100, -619, 1280, 700, false}, true},
        MonitorCase{"bottom_exactly_80", {100, 1000, 1280, 700, false}, false},
        MonitorCase{"bottom_81", {100, 999, 1280, 700, false}, true},
        // The test uses the saved width: 700 wide, 650 left of the monitor reaches 50 in.
        MonitorCase{"unclamped_width", {-650, 100, 700, 700, false}, false},
        // x + width wraps around to a negative sum.
        MonitorCase{"wrapping_sum", {2147483000, 100, 4000, 700, false}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MonitorTestOffset, UsesTheMonitorsOwnEdges) {
    // The bounds are left, top, width and height, so this monitor spans 1920 to 4480 across and
    // -200 to 1240 down. The second window below ends at x = 1500, short of its left edge.
    const MonitorBounds second{1920, -200, 2560, 1440};
    EXPECT_TRUE(lies_on_monitor({2000, 0, 1400, 800, false}, second));
    EXPECT_FALSE(lies_on_monitor({100, 100, 1400, 800, false}, second));
}

// Width is held to 1120 through 3840 and height to 640 through 2160, each on its own. The third
// case has the smallest width with the greatest height, and both limits pass unchanged.
TEST(RestoredSize, ClampsToTheBounds) {
    EXPECT_EQ(restored_inner_size({0, 0, 800, 500, false}), (PhysicalSize{1120, 640}));
    EXPECT_EQ(restored_inner_size({0, 0, 5120, 2880, false}), (PhysicalSize{3840, 2160}));
    EXPECT_EQ(restored_inner_size({0, 0, 1120, 2160, false}), (PhysicalSize{1120, 2160}));
    EXPECT_EQ(restored_inner_size({0, 0, 1500, 900, false}), (PhysicalSize{1500, 900}));
}

class MainWindowStateFile : public ::testing::Test {
protected:
    std::string read_file() { return testing::read_text(*path); }
    // Creates the folder too, since the fixture itself does not. A test that has not called this
    // starts without one.
    void write_file(const std::string& text) {
        std::filesystem::create_directories(path->parent_path());
        std::ofstream(*path, std::ios::binary) << text;
    }

    // Must stay above path, whose initial value is built from it.
    TempDir dir;
    std::optional<std::filesystem::path> path =
        dir.path() / "roaming" / "com.quillarby.desktop" / "main-window-state.json";
    /// A monitor with these bounds (its work area the same).
    static MonitorInfo on(MonitorBounds bounds) { return MonitorInfo{bounds, bounds, 1}; }

    StdFileSystem files;
    FakeWindow window;
    testing::FakeDisplays displays;
};

TEST_F(MainWindowStateFile, SaveCreatesTheFolderAndWritesTheMeasuredGeometry) {
    window.position = PhysicalPosition{-8, 0};
    window.size = PhysicalSize{1360, 760};
    // Nothing has been written yet, so the save has to create both missing folder levels itself.
    save_main_window_state(window, files, path);
    EXPECT_EQ(read_file(), format_window_state({-8, 0, 1360, 760, false}));
}

TEST_F(MainWindowStateFile, SaveSkipsSmallWindowsAndFailedReads) {
    // This text is no valid record, so finding it again later proves that none of the three saves
    // touched the file.
    write_file("previous");
    // Each of the three attempts fails for one reason: 359 is one pixel too low, 639 one pixel too
    // narrow, and the last has a good size but no readable position.
    window.size = PhysicalSize{1280, 359};
    save_main_window_state(window, files, path);
    window.size = PhysicalSize{639, 800};
    save_main_window_state(window, files, path);
    window.size = PhysicalSize{1360, 760};
    window.position.reset();
    save_main_window_state(window, files, path);
    EXPECT_EQ(read_file(), "previous");

    window.position = PhysicalPosition{1, 2};
    // Exactly the smallest size that is saved, so both limits are inclusive.
    window.size = PhysicalSize{640, 360};
    window.maximized.reset(); // an unreadable flag counts as not maximized
    save_main_window_state(window, files, path);
    EXPECT_EQ(read_file(), format_window_state({1, 2, 640, 360, false}));
}

TEST_F(MainWindowStateFile, SaveRemovesTemporaryFilesThatAnInterruptedSaveLeft) {
    const auto folder = path->parent_path();
    std::filesystem::create_directories(folder);
    // Leftovers are known by the file's own name, ".tmp-" and a hexadecimal suffix; these two have
    // one digit and sixteen.
    const std::vector<std::string> stale{"main-window-state.json.tmp-0",
                                         "main-window-state.json.tmp-3f2a9c81d4e5b607"};
    // Each name misses the pattern in one way: no suffix, letters that are not hexadecimal,
    // seventeen digits, another ending, or another file's name. Removing by the prefix alone would
    // delete some of them.
    const std::vector<std::string> kept{
        "main-window-state.json.tmp-", "main-window-state.json.tmp-notours",
        "main-window-state.json.tmp-3f2a9c81d4e5b6070", "main-window-state.json.bak",
        "desktop-ui-load.txt.tmp-3f2a9c81d4e5b607"};
    for (const auto& name : stale) {
        std::ofstream(folder / name) << "{\n  \"x\": 1";
    }
    for (const auto& name : kept) {
        std::ofstream(folder / name) << "not ours to remove";
    }
    // A folder of that name is no file of an interrupted save either.
    std::filesystem::create_directory(folder / "main-window-state.json.tmp-ab");

    save_main_window_state(window, files, path);
    EXPECT_EQ(read_file(), format_window_state({100, 100, 1360, 760, false}));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    std::vector<std::string> expected = kept;
    // The finished record is the only new file, so the save leaves no temporary file of its own
    // behind.
    expected.push_back("main-window-state.json");
    // Its suffix is valid hexadecimal; only being a folder keeps it.
    expected.push_back("main-window-state.json.tmp-ab");
    // The order of a directory listing is unspecified, so both lists are sorted before they are
    // compared.
    std::ranges::sort(left);
    std::ranges::sort(expected);
    EXPECT_EQ(left, expected);
}

TEST_F(MainWindowStateFile, RestoreAppliesTheClampedGeometryInOrder) {
    write_file(format_window_state({40, 30, 800, 500, true}));
    displays.list = {on({0, 0, 1920, 1080})};
    restore_main_window_state(window, files, displays, path);
    // The saved 800x500 is raised to 1120x640. Unmaximizing comes first and maximizing last, so
    // that size and position apply to the normal window.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"unmaximize", "set_inner_size 1120x640",
                                                      "set_outer_position 40,30", "maximize"}));
}

TEST_F(MainWindowStateFile, RestoreGoesOnPastFailingOperations) {
    write_file(format_window_state({40, 30, 5120, 2880, false}));
    // The fake records a call even when it fails, so the list below shows that restoring carried
    // on after both errors. There is no maximize because the saved flag is false.
    window.failing = {{"unmaximize", "no"}, {"set_inner_size", "no"}};
    restore_main_window_state(window, files, displays, path);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"unmaximize", "set_inner_size 3840x2160",
                                                      "set_outer_position 40,30"}));
}

TEST_F(MainWindowStateFile, RestoreNeedsAMonitorThatPassesUnlessTheListIsEmpty) {
    // The window's right edge is at -5000 + 1360 = -3640, left of both monitors, so not even the
    // unmaximize may happen.
    write_file(format_window_state({-5000, -5000, 1360, 760, false}));
    displays.list = {on({0, 0, 1920, 1080}), on({1920, 0, 1920, 1080})};
    restore_main_window_state(window, files, displays, path);
    EXPECT_TRUE(window.calls.empty());

    // With no monitors listed there is nothing to check against, and the position is applied as
    // saved.
    displays.list.clear();
    restore_main_window_state(window, files, displays, path);
    EXPECT_EQ(window.calls.size(), 3u);
    EXPECT_EQ(window.calls[2], "set_outer_position -5000,-5000");
}

TEST_F(MainWindowStateFile, RestoreChangesNothingForAMissingOrUnusableFile) {
    // Must come before write_file, while there is no file at all.
    restore_main_window_state(window, files, displays, path);
    // The record itself is good; the byte order mark alone makes it unusable.
    write_file("\xEF\xBB\xBF" + format_window_state({1, 2, 1400, 800, false}));
    restore_main_window_state(window, files, displays, path);
    // Without a path there is nowhere to read from, and that must be harmless too.
    restore_main_window_state(window, files, displays, std::nullopt);
    EXPECT_TRUE(window.calls.empty());
}

TEST(ShowMainWindow, ShowsUnminimizesAndFocuses) {
    FakeWindow main;
    testing::FakeWindows windows;
    windows.windows["main"] = &main;
    main.minimized = true;
    // A failing show must not stop the steps after it.
    main.failing = {{"show", "no"}};
    show_main_window(windows);
    EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "unminimize", "set_focus"}));

    main.calls.clear();
    main.minimized.reset(); // the minimized question fails: no unminimize
    show_main_window(windows);
    EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "set_focus"}));

    // Without a main window nothing is shown, not even another window.
    FakeWindow chat;
    // Main is emptied and then taken out of the map, so a call recorded on either window below
    // would be wrong.
    main.calls.clear();
    windows.windows.clear();
    windows.windows["chat"] = &chat;
    show_main_window(windows);
    EXPECT_TRUE(chat.calls.empty());
    EXPECT_TRUE(main.calls.empty());
}

} // namespace
} // namespace quillarby::desktop
