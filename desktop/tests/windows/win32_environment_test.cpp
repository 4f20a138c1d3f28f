// The environment, the roaming known folder and the monitors as the system reports them.

#include "win32_displays.h"
#include "win32_environment.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

// Compares what the environment and display classes report with what the Windows calls say
// directly. The environment tests change state of the whole process, its variables and its working
// folder, then read it back through the class and undo the change so that later tests start clean.
// The monitor test changes nothing and measures the reported list against the system metrics.
TEST(Win32Environment, VariablesAreAbsentEmptyOrTheirValue) {
    SetEnvironmentVariableW(L"QUILLARBY_TEST_EMPTY", L"");
    SetEnvironmentVariableW(L"QUILLARBY_TEST_VALUE", L"C:\\Ünïcode folder");
    // A null value removes the variable, in case the process inherited one of that name.
    SetEnvironmentVariableW(L"QUILLARBY_TEST_ABSENT", nullptr);
    const Win32Environment environment;
    EXPECT_EQ(environment.variable("QUILLARBY_TEST_ABSENT"), std::nullopt);
    // Windows returns a length of zero for an empty variable and for an absent one; only the last
    // error tells them apart.
    EXPECT_EQ(environment.variable("QUILLARBY_TEST_EMPTY"), std::filesystem::path());
    EXPECT_EQ(environment.variable("QUILLARBY_TEST_VALUE"),
              std::filesystem::path(L"C:\\Ünïcode folder"));
    SetEnvironmentVariableW(L"QUILLARBY_TEST_EMPTY", nullptr);
    SetEnvironmentVariableW(L"QUILLARBY_TEST_VALUE", nullptr);
}

TEST(Win32Environment, TheRoamingFolderIsTheUsersApplicationData) {
    const Win32Environment environment;
    const auto folder = environment.roaming_app_data_folder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->is_absolute()) << folder->string();
    // The system sets APPDATA to the same known folder.
    const auto app_data = environment.variable("APPDATA");
    ASSERT_TRUE(app_data.has_value());
    // The folders are compared on disk, not as text, so a difference in case or separators does
    // not matter.
    EXPECT_EQ(std::filesystem::equivalent(*folder, *app_data), true) << folder->string();
}

TEST(Win32Environment, TheCurrentDirectoryIsTheProcessWorkingFolder) {
    const Win32Environment environment;
    wchar_t temp[MAX_PATH];
    // The Windows folder serves as a working folder that surely exists. A result of zero means
    // that the call failed.
    ASSERT_GT(GetWindowsDirectoryW(temp, MAX_PATH), 0u);
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(temp));
    const auto current = environment.current_directory();
    // The old folder is restored before the assertions, because a failing ASSERT leaves the test
    // at once and later tests would run in the wrong place.
    SetCurrentDirectoryW(before);
    ASSERT_TRUE(current.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(*current, std::filesystem::path(temp)));
}

TEST(Win32Displays, EveryMonitorHasItsBoundsWorkAreaAndScale) {
    const std::vector<MonitorInfo> monitors = Win32Displays().monitors();
    ASSERT_EQ(monitors.size(), static_cast<std::size_t>(GetSystemMetrics(SM_CMONITORS)));
    for (const MonitorInfo& monitor : monitors) {
        EXPECT_GT(monitor.bounds.width, 0);
        EXPECT_GT(monitor.bounds.height, 0);
        // The work area is the monitor without taskbars, so it may equal the bounds but not pass
        // them. For example, 1920 by 1080 with a bar of 40 pixels at the bottom gives a lower edge
        // of 1040, within 1080.
        EXPECT_GE(monitor.work_area.left, monitor.bounds.left);
        EXPECT_GE(monitor.work_area.top, monitor.bounds.top);
        EXPECT_LE(monitor.work_area.left + monitor.work_area.width,
                  monitor.bounds.left + monitor.bounds.width);
        EXPECT_LE(monitor.work_area.top + monitor.work_area.height,
                  monitor.bounds.top + monitor.bounds.height);
        EXPECT_GE(monitor.scale_factor, 1.0);
    }
    // The primary monitor is at the origin with the system's primary size.
    bool primary = false;
    for (const MonitorInfo& monitor : monitors) {
        // The sizes match only if the bounds are in the same pixels that GetSystemMetrics uses for
        // this process.
        primary |= monitor.bounds.left == 0 && monitor.bounds.top == 0 &&
                   monitor.bounds.width == GetSystemMetrics(SM_CXSCREEN) &&
                   monitor.bounds.height == GetSystemMetrics(SM_CYSCREEN);
    }
    EXPECT_TRUE(primary);
}

} // namespace
} // namespace quillarby::desktop::windows_host
