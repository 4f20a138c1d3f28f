// The tray icon: it is created, and its version-4 callbacks reach the handler with the
// pointer's position.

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

TEST(Win32TrayIcon, ACallbackReachesTheHandlerWithItsPosition) {
    const std::uint8_t rgba[4 * 4 * 4] = {255, 0, 0, 255};
    Win32TrayIcon tray;
    std::vector<TrayIconEvent> events;
    const Result<> built = tray.build({"main", "Quillarby", WindowIcon{4, 4, rgba}},
                                      [&](const TrayIconEvent& event) { events.push_back(event); });
    ASSERT_TRUE(built) << built.error();
    PostMessageW(tray.window(), Win32TrayIcon::callback_message, position(-200, 1050),
                 MAKELPARAM(WM_LBUTTONUP, 1));
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TrayIconEventKind::click);
    EXPECT_EQ(events[0].button, TrayMouseButton::left);
    EXPECT_EQ(events[0].state, TrayButtonState::up);
    EXPECT_EQ(events[0].position, (ScreenPoint{-200, 1050}));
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
        {NIN_SELECT, std::nullopt, TrayMouseButton::left, TrayButtonState::up},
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

} // namespace
} // namespace quillarby::desktop::windows_host
