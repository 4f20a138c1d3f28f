// Fatal messages shown to the user when the program's standard error leads nowhere.

#include "win32_fatal_notice.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace quillarby::desktop::windows_host {
namespace {

TEST(FatalNotice, OnlyAStandardErrorThatLeadsSomewhereCounts) {
    EXPECT_FALSE(leads_somewhere(nullptr));
    EXPECT_FALSE(leads_somewhere(INVALID_HANDLE_VALUE));
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    EXPECT_TRUE(leads_somewhere(write_end));
    CloseHandle(read_end);
    CloseHandle(write_end);
}

BOOL CALLBACK collect_text(HWND child, LPARAM texts) {
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(text);
    return TRUE;
}

TEST(FatalNotice, TheMessageBoxShowsTheMessageUntilItIsClosed) {
    std::thread shown(
        [] { show_fatal_message_box("Release sidecar integrity digest is missing or invalid."); });
    HWND box = nullptr;
    for (int attempt = 0; attempt < 400 && box == nullptr; ++attempt) {
        box = FindWindowW(L"#32770", kFatalNoticeCaption);
        if (box == nullptr) {
            Sleep(25);
        }
    }
    ASSERT_NE(box, nullptr);
    std::vector<std::wstring> texts;
    EnumChildWindows(box, collect_text, reinterpret_cast<LPARAM>(&texts));
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        L"Release sidecar integrity digest is missing or invalid."),
              texts.end());
    // The call returns once the user has closed the box.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    shown.join();
    EXPECT_FALSE(IsWindow(box));
}

} // namespace
} // namespace quillarby::desktop::windows_host
