// Fatal messages shown to the user when the program's standard error leads nowhere.

#include "win32_fatal_notice.h"

#include <algorithm>
#include <atomic>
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

HWND wait_for_box() {
    HWND box = nullptr;
    for (int attempt = 0; attempt < 400 && box == nullptr; ++attempt) {
        box = FindWindowW(L"#32770", kFatalNoticeCaption);
        if (box == nullptr) {
            Sleep(25);
        }
    }
    return box;
}

std::atomic<int> ran_while_shown{0};
void CALLBACK note_run(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    ++ran_while_shown;
}

// A stop while the program runs (a web view that failed) happens on the UI thread, where more of
// the program waits in the message queue: a second failing web view, say, which would stop the
// program again and take the box away. None of it runs while the message shows.
TEST(FatalNotice, TheCallingThreadRunsNoneOfItsMessagesWhileTheBoxShows) {
    ran_while_shown = 0;
    std::atomic<bool> closed{false};
    std::thread user([&] {
        const HWND box = wait_for_box();
        if (box != nullptr) {
            Sleep(300); // long enough for a waiting message to be run by a message box's loop
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            closed = true;
        }
    });
    ASSERT_NE(SetTimer(nullptr, 0, 0, note_run), 0u);
    show_fatal_message_box("Failed to setup app: window main: Unable to create the web view");
    const int ran = ran_while_shown;
    user.join();
    EXPECT_TRUE(closed) << "no message box";
    EXPECT_EQ(ran, 0);
    // The timer still waits for the thread's own loop.
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    EXPECT_EQ(ran_while_shown, 1);
}

} // namespace
} // namespace quillarby::desktop::windows_host
