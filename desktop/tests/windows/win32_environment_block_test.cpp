// The environment block a child is started with: the inherited entries, then the additions.

#include "win32_environment_block.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

using Entries = std::vector<std::wstring>;

// Each case builds a block and reads it back into entries, so the order is compared as well. A
// replaced entry does not pass its place on: with "quillarby_app_dir=old" first and Path second,
// the result is Path, then the new value at the end.
TEST(Win32EnvironmentBlock, AdditionsFollowTheInheritedEntriesAndReplaceTheirNamesInAnyCase) {
    const struct {
        const char* name;
        Entries inherited;
        sidecar::EnvironmentAdditions additions;
        Entries expected;
    } cases[] = {
        {"appended in their order",
         {L"Path=C:\\Windows", L"TEMP=C:\\Temp"},
         {{"QUILLARBY_APP_DIR", "C:\\App"}, {"QUILLARBY_HOST_PID", "42"}},
         {L"Path=C:\\Windows", L"TEMP=C:\\Temp", L"QUILLARBY_APP_DIR=C:\\App",
          L"QUILLARBY_HOST_PID=42"}},
        {"an inherited name in another case gives way",
         {L"quillarby_app_dir=old", L"Path=C:\\Windows"},
         {{"QUILLARBY_APP_DIR", "new"}},
         {L"Path=C:\\Windows", L"QUILLARBY_APP_DIR=new"}},
        {"a name that only begins like an addition stays",
         {L"QUILLARBY_APP_DIR_OLD=1", L"QUILLARBY_APP=2"},
         {{"QUILLARBY_APP_DIR", "3"}},
         {L"QUILLARBY_APP_DIR_OLD=1", L"QUILLARBY_APP=2", L"QUILLARBY_APP_DIR=3"}},
        {"drive folders (names that begin with =) stay",
         {L"=C:=C:\\work", L"=ExitCode=00000000"},
         {{"C:", "x"}},
         {L"=C:=C:\\work", L"=ExitCode=00000000", L"C:=x"}},
        {"values are UTF-16, empty values kept",
         {},
         {{"QUILLARBY_RESOURCE_DIR", "C:\\Caf\xc3\xa9 \xe2\x99\xab"}, {"EMPTY", ""}},
         {L"QUILLARBY_RESOURCE_DIR=C:\\Caf\u00e9 \u266b", L"EMPTY="}},
        {"nothing at all", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const std::wstring block = environment_block(c.inherited, c.additions);
        // An empty environment still needs two characters. The check also guards the next line,
        // where size() - 2 would wrap around for a shorter block.
        ASSERT_GE(block.size(), 2U) << c.name;
        // One null ends the last entry and a second one ends the block.
        EXPECT_EQ(block.substr(block.size() - 2), std::wstring(2, L'\0')) << c.name;
        // The reader gets a bare pointer without a length, so it can find the end only by the
        // closing nulls.
        EXPECT_EQ(environment_entries(block.c_str()), c.expected) << c.name;
    }
}

// The search for the equals sign starts at index 1. In "=C:=C:\work" it finds the one at index 3,
// giving "=C:"; in "A==b" it stops at index 1, giving "A". An entry without any is all name.
TEST(Win32EnvironmentBlock, NamesEndAtTheFirstEqualsSignAfterTheirFirstCharacter) {
    const struct {
        std::wstring entry;
        std::wstring name;
    } cases[] = {
        {L"Path=C:\\Windows", L"Path"},
        {L"=C:=C:\\work", L"=C:"},
        {L"A==b", L"A"},
        {L"NOVALUE", L"NOVALUE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(environment_name(c.entry), c.name) << c.entry;
    }
}

TEST(Win32EnvironmentBlock, TheOwnEnvironmentIsReadInOrder) {
    ASSERT_NE(SetEnvironmentVariableW(L"QUILLARBY_BLOCK_TEST", L"present"), 0);
    // The entries are copies, so the variable can be removed before they are searched, and it is
    // gone even if the expectation fails.
    const Entries entries = current_environment_entries();
    SetEnvironmentVariableW(L"QUILLARBY_BLOCK_TEST", nullptr);
    EXPECT_NE(std::ranges::find(entries, L"QUILLARBY_BLOCK_TEST=present"), entries.end());
}

} // namespace
} // namespace quillarby::desktop::windows_host
