// The tray icon: it is created, its version-4 callbacks reach the handler with the pointer's
// position, choosing it with the keyboard is a left click, and it comes back when the taskbar is
// made again.

#include "win32_tray_icon.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>
#include <vector>

namespace quillarby::desktop::windows_host {
namespace {

WPARAM position(int x, int y) {
    return static_cast<WPARAM>(MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void dispatch_pending() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
}

const std::uint8_t red_pixels[4 * 4 * 4] = {255, 0, 0, 255};

/// Whether the shell shows the icon of `window`: only a shown icon can be changed.
bool shell_shows_icon(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    data.uFlags = NIF_TIP;
    wcscpy(data.szTip, L"Quillarby");
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST(Win32TrayIcon, ACallbackReachesTheHandlerWithItsPosition) {
    Win32TrayIcon tray;
    std::vector<TrayIconEvent> events;
    const Result<> built = tray.build({"main", "Quillarby", WindowIcon{4, 4, red_pixels}},
                                      [&](const TrayIconEvent& event) { events.push_back(event); });
    ASSERT_TRUE(built) << built.error();
    // A left click, and the icon chosen with the keyboard: both are the left click.
    for (const UINT notice : {UINT{WM_LBUTTONUP}, UINT{NIN_KEYSELECT}}) {
        events.clear();
        PostMessageW(tray.window(), Win32TrayIcon::callback_message, position(-200, 1050),
                     MAKELPARAM(notice, 1));
        dispatch_pending();
        ASSERT_EQ(events.size(), 1u) << notice;
        EXPECT_EQ(events[0].kind, TrayIconEventKind::click) << notice;
        EXPECT_EQ(events[0].button, TrayMouseButton::left) << notice;
        EXPECT_EQ(events[0].state, TrayButtonState::up) << notice;
        EXPECT_EQ(events[0].position, (ScreenPoint{-200, 1050})) << notice;
    }
}

TEST(Win32TrayIcon, CallbackMessagesMapToEvents) {
    struct Case {
        UINT message;
        std::optional<TrayIconEventKind> kind;
        TrayMouseButton button;
        TrayButtonState state;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, TrayIconEventKind::click, TrayMouseButton::left, TrayButtonState::down},
        {WM_RBUTTONUP, TrayIconEventKind::click, TrayMouseButton::right, TrayButtonState::up},
        {WM_MBUTTONDOWN, TrayIconEventKind::click, TrayMouseButton::middle, TrayButtonState::down},
        {WM_LBUTTONDBLCLK, TrayIconEventKind::double_click, TrayMouseButton::left,
         TrayButtonState::up},
        {WM_MOUSEMOVE, TrayIconEventKind::move, TrayMouseButton::left, TrayButtonState::up},
        {NIN_POPUPOPEN, TrayIconEventKind::enter, TrayMouseButton::left, TrayButtonState::up},
        {NIN_POPUPCLOSE, TrayIconEventKind::leave, TrayMouseButton::left, TrayButtonState::up},
        {WM_CONTEXTMENU, std::nullopt, TrayMouseButton::left, TrayButtonState::up},
        {NIN_SELECT, TrayIconEventKind::click, TrayMouseButton::left, TrayButtonState::up},
        {NIN_KEYSELECT, TrayIconEventKind::click, TrayMouseButton::left, TrayButtonState::up},
    };
    for (const Case& c : cases) {
        const auto event = tray_event_of(position(30, 40), MAKELPARAM(c.message, 1));
        ASSERT_EQ(event.has_value(), c.kind.has_value()) << c.message;
        if (event) {
            EXPECT_EQ(event->kind, *c.kind) << c.message;
            EXPECT_EQ(event->button, c.button) << c.message;
            EXPECT_EQ(event->state, c.state) << c.message;
            EXPECT_EQ(event->position, (ScreenPoint{30, 40})) << c.message;
        }
    }
}

TEST(Win32TrayIcon, AMouseClickCountsOnceAndAKeyboardChoiceIsALeftClick) {
    struct Step {
        UINT message;
        bool reported;
    };
    // Mouse click, keyboard (Space or Enter), Enter on the icon the pointer chose, double click.
    const Step steps[] = {
        {WM_LBUTTONDOWN, true}, {WM_LBUTTONUP, true},     {WM_MOUSEMOVE, true},
        {NIN_SELECT, false},    {NIN_KEYSELECT, true},    {NIN_KEYSELECT, true},
        {NIN_SELECT, true},     {WM_LBUTTONDOWN, true},   {WM_LBUTTONUP, true},
        {NIN_SELECT, false},    {WM_LBUTTONDBLCLK, true}, {WM_LBUTTONUP, true},
        {NIN_SELECT, false},
    };
    TrayCallbackReader reader;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto event = reader.read(position(5, 6), MAKELPARAM(steps[i].message, 1));
        EXPECT_EQ(event.has_value(), steps[i].reported) << "step " << i;
    }
}

TEST(Win32TrayIcon, IsAddedAgainWhenTheTaskbarIsMadeAgain) {
    Win32TrayIcon tray;
    ASSERT_TRUE(tray.build({"main", "Quillarby", WindowIcon{4, 4, red_pixels}},
                           [](const TrayIconEvent&) {}));
    ASSERT_TRUE(shell_shows_icon(tray.window()));
    // A restarted shell has no icons: the old one is gone.
    NOTIFYICONDATAW gone{};
    gone.cbSize = sizeof gone;
    gone.hWnd = tray.window();
    gone.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone));
    ASSERT_FALSE(shell_shows_icon(tray.window()));

    // The window is a top-level one (broadcasts reach it) and is never shown.
    EXPECT_EQ(GetAncestor(tray.window(), GA_PARENT), GetDesktopWindow());
    EXPECT_FALSE(IsWindowVisible(tray.window()));
    ASSERT_EQ(tray.taskbar_created_message(), RegisterWindowMessageW(L"TaskbarCreated"));
    PostMessageW(tray.window(), tray.taskbar_created_message(), 0, 0);
    dispatch_pending();
    EXPECT_TRUE(shell_shows_icon(tray.window()));

    // A broadcast while the icon is still there keeps it.
    PostMessageW(tray.window(), tray.taskbar_created_message(), 0, 0);
    dispatch_pending();
    EXPECT_TRUE(shell_shows_icon(tray.window()));
}

} // namespace
} // namespace quillarby::desktop::windows_host
