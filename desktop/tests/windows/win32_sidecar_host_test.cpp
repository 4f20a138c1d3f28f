// What the supervisor learns about the desktop program on Windows.

#include "program_sidecar.h"
#include "windows_sidecar.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace quillarby::desktop::windows_host {
namespace {

TEST(WindowsSidecarHost, NamesTheRunningProgramItsFolderAndTheLocalDataFolder) {
    const ProgramSidecarHost host(
        windows_sidecar_parts().facts, [] { return std::filesystem::path(L"C:\\app data"); },
        "com.quillarby.desktop");

    const auto executable = host.desktop_executable();
    ASSERT_TRUE(executable.has_value()) << executable.error();
    EXPECT_TRUE(executable->is_absolute());
    EXPECT_EQ(executable->filename(), L"quillarby_windows_sidecar_tests.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(*executable));
    EXPECT_EQ(host.resource_dir(), executable->parent_path());

    // The system names the same folder in the environment of every user process.
    const wchar_t* local_app_data = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(local_app_data, nullptr);
    EXPECT_EQ(host.local_data_dir(),
              std::filesystem::path(local_app_data) / L"com.quillarby.desktop");
    EXPECT_EQ(host.app_data_dir(), std::filesystem::path(L"C:\\app data"));
}

} // namespace
} // namespace quillarby::desktop::windows_host
