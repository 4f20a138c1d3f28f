// System error texts in the pages' form, and the system's random source.

#include "assets/os_random.h"
#include "win32_error_text.h"

#include <gtest/gtest.h>
#include <set>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

TEST(Win32ErrorText, IsTheSystemsWholeMessageThenTheCode) {
    for (const DWORD code : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_ACCESS_DENIED},
                             DWORD{ERROR_HOTKEY_ALREADY_REGISTERED}}) {
        const std::string text = win32_error_text(code);
        const std::string suffix = " (os error " + std::to_string(code) + ")";
        ASSERT_GT(text.size(), suffix.size()) << text;
        EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
        const std::string message = text.substr(0, text.size() - suffix.size());
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << text;
        // The system's sentence keeps its full stop; only the line break after it goes.
        EXPECT_EQ(message.back(), '.') << text;
    }
}

TEST(Win32ErrorText, AModulesMessageTableGivesTheSameForm) {
    // The module that holds the system's own messages (WinHTTP's are read the same way).
    HMODULE system = GetModuleHandleW(L"kernelbase.dll");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(module_error_text(system, ERROR_FILE_NOT_FOUND),
              std::optional<std::string>(win32_error_text(ERROR_FILE_NOT_FOUND)));
    EXPECT_EQ(module_error_text(system, 0x3FFFFFFF), std::nullopt);
    EXPECT_EQ(module_error_text(nullptr, ERROR_FILE_NOT_FOUND), std::nullopt);
}

TEST(Win32ErrorText, ACodeWithoutAMessageStillCarriesTheCode) {
    EXPECT_EQ(win32_error_text(0x3FFFFFFF), "Unknown error (os error 1073741823)");
}

TEST(Win32ErrorText, TheLastErrorIsTheCallingThreads) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(last_error_text(), win32_error_text(ERROR_FILE_NOT_FOUND));
}

TEST(OsRandom, DrawsDistinctValuesFromTheSystemSource) {
    std::set<std::uint64_t> values;
    for (int i = 0; i < 64; ++i) {
        values.insert(os_random_u64());
    }
    EXPECT_EQ(values.size(), 64u);
}

} // namespace
} // namespace quillarby::desktop::windows_host
