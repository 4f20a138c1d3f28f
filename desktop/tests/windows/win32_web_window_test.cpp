// Windows made from the program's window definitions, before any web view is attached (the
// runtime is not there under wine): frame, taskbar and z-order styles, hidden creation, size at
// the monitor's scale, centring, the minimum size, the resize border of the frameless windows,
// and the close, focus and destroy events the host decides on.

#include "app_context.h"
#include "assets/asset_provider.h"
#include "assets/embedded_assets.h"
#include "frameless_frame.h"
#include "icon_pixels.h"
#include "tray_menu_window.h"
#include "win32_web_window.h"
#include "win32_window_style.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace quillarby::desktop::windows_host {
namespace {

// Makes real system windows from window definitions and checks what Windows itself reports about
// them. The fixture's make() looks a definition up by label and creates the window with the
// fixture's recorder as its host; the tests then query the handle or send it messages.
// SendMessageW to a window of the same thread runs its handler before it returns, so recorded
// calls can be compared straight afterwards. Expected sizes are the definition's logical sizes
// times the window's scale, rounded. The style table and the frame geometry are tested as plain
// functions, with no window. The configuration is built once, on first use.
const AppConfig& config() {
    static const AppContext context =
        build_app_context(std::make_shared<const AssetProvider>(embedded_asset_table()));
    return context.config;
}

// The tray menu's definition comes from its own function, not from the configuration. An unknown
// label records a failure and yields a default definition instead of a null dereference. The
// result is a copy, so a test may change it without affecting the others.
WindowDefinition definition(std::string_view label) {
    if (label == kTrayMenuWindowLabel) {
        return tray_menu_window_definition();
    }
    const auto* found = config().window(label);
    EXPECT_NE(found, nullptr) << label;
    return found != nullptr ? *found : WindowDefinition{};
}

class RecordingWindowEvents final : public WebWindowEvents {
public:
    // The answer to the next close request: true leaves the window open, false lets it be
    // destroyed.
    bool keep_open = true;
    // Entries of the form "event:label" in order of arrival, so one comparison checks order,
    // number and window together.
    std::vector<std::string> calls;
    bool on_close_requested(Win32WebWindow& window) override {
        calls.push_back("close:" + window.label());
        return keep_open;
    }
    void on_destroyed(Win32WebWindow& window) override {
        calls.push_back("destroyed:" + window.label());
    }
    void on_focus_lost(Win32WebWindow& window) override {
        calls.push_back("focus-lost:" + window.label());
    }
    // The remaining events are not recorded, so they cannot disturb the exact comparisons of the
    // list.
    void on_page_loaded(Win32WebWindow&, std::string_view) override {}
    void on_web_message(Win32WebWindow&, std::string_view, const WebMessageSender&) override {}
    void on_file_drop(Win32WebWindow&, const FileDropEvent&) override {}
    void on_web_view_failed(Win32WebWindow&, const std::string&) override {}
    void on_web_view_lost(Win32WebWindow&, const std::string&) override {}
};

class WebWindow : public ::testing::Test {
protected:
    // A function that returns a value cannot use ASSERT, so a failed creation is recorded and null
    // returned; callers must assert the pointer before using it. The fixture owns the recorder,
    // which therefore outlives the windows held in a test's body.
    std::unique_ptr<Win32WebWindow> make(std::string_view label) {
        auto made = Win32WebWindow::create(definition(label), events, WebViewSetup{});
        EXPECT_TRUE(made.has_value()) << (made ? "" : made.error());
        return made ? std::move(*made) : nullptr;
    }
    static LONG_PTR style_of(const Win32WebWindow& window, int which) {
        return GetWindowLongPtrW(window.handle(), which);
    }
    RecordingWindowEvents events;
};

TEST(WindowStyles, FollowTheDefinitions) {
    struct Case {
        std::string_view label;
        bool frameless;
        // Every bit of a present mask must be set and every bit of an absent mask clear; a bit in
        // neither is not checked. For `main`, WS_CAPTION is in neither mask.
        DWORD present;
        DWORD absent;
        DWORD ex_present;
        DWORD ex_absent;
    };
    const Case cases[] = {
        {"main", true, WS_POPUP | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, WS_VISIBLE,
         WS_EX_APPWINDOW, WS_EX_TOOLWINDOW | WS_EX_TOPMOST},
        {"chat", true, WS_POPUP | WS_THICKFRAME, WS_VISIBLE, WS_EX_APPWINDOW,
         WS_EX_TOOLWINDOW | WS_EX_TOPMOST},
        {kTrayMenuWindowLabel, true, WS_POPUP, WS_THICKFRAME | WS_CAPTION | WS_VISIBLE,
         WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_EX_APPWINDOW},
    };
    for (const Case& c : cases) {
        const WindowStyles styles = window_styles_for(definition(c.label));
        EXPECT_EQ(styles.frameless, c.frameless) << c.label;
        // Comparing with the mask itself requires all its bits; a test for non-zero would pass
        // with only one of them.
        EXPECT_EQ(styles.style & c.present, c.present) << c.label;
        EXPECT_EQ(styles.style & c.absent, 0u) << c.label;
        EXPECT_EQ(styles.ex_style & c.ex_present, c.ex_present) << c.label;
        EXPECT_EQ(styles.ex_style & c.ex_absent, 0u) << c.label;
    }
    WindowDefinition framed = definition("main");
    framed.decorations = true;
    framed.maximizable = false;
    const WindowStyles styles = window_styles_for(framed);
    EXPECT_FALSE(styles.frameless);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole value is compared.
    EXPECT_EQ(styles.style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_EQ(styles.style & WS_MAXIMIZEBOX, 0u);
}

TEST_F(WebWindow, IsMadeHiddenFramelessAndAtTheMonitorsScale) {
    for (const std::string_view label :
         {std::string_view("main"), std::string_view("chat"), kTrayMenuWindowLabel}) {
        const auto window = make(label);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->is_visible(), false) << label;
        EXPECT_FALSE(window->shows_app_page()) << label;
        RECT outer{};
        RECT client{};
        ASSERT_TRUE(GetWindowRect(window->handle(), &outer));
        // A client rectangle starts at 0,0, so its right and bottom are already the width and
        // height; the outer one is in screen coordinates and needs the subtraction.
        ASSERT_TRUE(GetClientRect(window->handle(), &client));
        // No frame is drawn: the client area is the whole window.
        EXPECT_EQ(client.right, outer.right - outer.left) << label;
        EXPECT_EQ(client.bottom, outer.bottom - outer.top) << label;
        // Without a scale the expected size becomes 0 × 0, which fails the comparisons below. With
        // one, a logical width of 1000 at scale 1.25 is expected as 1250 pixels.
        const double scale = window->scale_factor().value_or(0);
        const WindowDefinition wanted = definition(label);
        const auto size = window->inner_size();
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, static_cast<std::uint32_t>(std::lround(wanted.size.width * scale)))
            << label;
        EXPECT_EQ(size->height, static_cast<std::uint32_t>(std::lround(wanted.size.height * scale)))
            << label;
        EXPECT_EQ(style_of(*window, GWL_EXSTYLE) & WS_EX_TOPMOST,
                  wanted.always_on_top ? WS_EX_TOPMOST : 0)
            << label;
    }
}

TEST_F(WebWindow, OpensInTheMiddleOfThePrimaryWorkArea) {
    // `chat` is centred by its definition; `main` is placed by the system, which for a pop-up
    // window would otherwise be the screen's corner.
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the structure's size is filled in first.
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT& area = monitor.rcWork;
    for (const std::string_view label : {std::string_view("chat"), std::string_view("main")}) {
        const auto window = make(label);
        ASSERT_TRUE(window);
        RECT outer{};
        ASSERT_TRUE(GetWindowRect(window->handle(), &outer));
        if (outer.right - outer.left <= area.right - area.left) {
            // The margins on both sides may differ by one pixel, because an odd remainder cannot
            // be halved: a window 1121 wide in an area of 1920 leaves 799, split as 399 and 400.
            EXPECT_LE(std::abs((outer.left - area.left) - (area.right - outer.right)), 1) << label;
        } else {
            // Centring a window wider than the area would push its left edge outside; it is
            // expected to start at the area's edge instead. The height is treated the same way
            // below.
            EXPECT_EQ(outer.left, area.left) << label;
        }
        if (outer.bottom - outer.top <= area.bottom - area.top) {
            EXPECT_LE(std::abs((outer.top - area.top) - (area.bottom - outer.bottom)), 1) << label;
        } else {
            EXPECT_EQ(outer.top, area.top) << label;
        }
    }
}

TEST_F(WebWindow, ShowsTheProgramsIcon) {
    const auto window = make("main");
    ASSERT_TRUE(window);
    // Both icons are read from the window class, not from the single window. They belong to the
    // class, so the test does not destroy them.
    const auto large = reinterpret_cast<HICON>(GetClassLongPtrW(window->handle(), GCLP_HICON));
    const auto small = reinterpret_cast<HICON>(GetClassLongPtrW(window->handle(), GCLP_HICONSM));
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    // The pixels are compared only where the system's large icon is 32 wide; at other sizes the
    // test checks only that both icons exist.
    if (GetSystemMetrics(SM_CXICON) == 32) {
        const WindowIcon drawing = default_window_icon();
        const std::vector<std::uint8_t> pixels = testing::icon_rgba(large, 32);
        // The sizes must match first: std::equal with three iterators reads as many elements from
        // the drawing as the icon has.
        ASSERT_EQ(pixels.size(), drawing.rgba.size());
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), drawing.rgba.begin()));
    }
}

TEST_F(WebWindow, KeepsItsMinimumSize) {
    const auto window = make("main");
    ASSERT_TRUE(window);
    // The request is below the minimum in both directions. It still succeeds, and the window ends
    // up at the minimum: 1120 × 640 logical, or 1680 × 960 pixels at scale 1.5.
    ASSERT_TRUE(window->set_inner_size({200, 100}));
    const double scale = window->scale_factor().value_or(0);
    const auto size = window->inner_size();
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, static_cast<std::uint32_t>(std::lround(1120 * scale)));
    EXPECT_EQ(size->height, static_cast<std::uint32_t>(std::lround(640 * scale)));
}

TEST_F(WebWindow, KeepsAMaximumSizeWhenItHasOne) {
    WindowDefinition limited = definition("chat");
    // The limit is set on a copy of the definition, so the window is created here directly: make()
    // only takes a label.
    limited.max_size = LogicalSize{900, 700};
    auto made = Win32WebWindow::create(limited, events, WebViewSetup{});
    ASSERT_TRUE(made.has_value()) << made.error();
    const auto& window = *made;
    ASSERT_TRUE(window->set_inner_size({3000, 2000}));
    const double scale = window->scale_factor().value_or(0);
    const auto size = window->inner_size();
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, static_cast<std::uint32_t>(std::lround(900 * scale)));
    EXPECT_EQ(size->height, static_cast<std::uint32_t>(std::lround(700 * scale)));
}

// The frameless windows have no system border to grab, so the answer to WM_NCHITTEST has to name
// the edges. The tray menu has no resize border, and even its corner counts as client area.
TEST_F(WebWindow, ResizesFromItsBorderOnlyWhenResizable) {
    struct Case {
        std::string_view label;
        int x;
        int y;
        LRESULT expected;
    };
    const Case cases[] = {
        {"main", 0, 0, HTTOPLEFT},
        {"main", 400, 0, HTTOP},
        {"main", 400, 300, HTCLIENT},
        {"main", -1, 300, HTRIGHT},
        {"main", 400, -1, HTBOTTOM},
        {"main", 0, 300, HTLEFT},
        {kTrayMenuWindowLabel, 0, 0, HTCLIENT},
    };
    for (const Case& c : cases) {
        const auto window = make(c.label);
        ASSERT_TRUE(window);
        RECT outer{};
        ASSERT_TRUE(GetWindowRect(window->handle(), &outer));
        // Negative offsets count from the right or bottom edge.
        const int x = c.x >= 0 ? outer.left + c.x : outer.right + c.x;
        // The right and bottom of a window rectangle lie one past its last pixel, so -1 hits the
        // last row or column: with a bottom of 740 the point is at 739. The message takes screen
        // coordinates.
        const int y = c.y >= 0 ? outer.top + c.y : outer.bottom + c.y;
        EXPECT_EQ(SendMessageW(window->handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)), c.expected)
            << c.label << " at " << c.x << "," << c.y;
    }
}

TEST_F(WebWindow, CloseGoesToTheHostWhichMayKeepTheWindow) {
    auto window = make("chat");
    ASSERT_TRUE(window);
    // Kept apart from the object so that IsWindow can still be asked once the system window is
    // gone.
    HWND handle = window->handle();
    events.keep_open = true;
    SendMessageW(handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(handle));
    events.keep_open = false;
    SendMessageW(handle, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(handle));
    // Both requests reached the host, but only the second, which it did not refuse, was followed
    // by the destroy event.
    EXPECT_EQ(events.calls,
              (std::vector<std::string>{"close:chat", "close:chat", "destroyed:chat"}));
    // The window object outlives its system window harmlessly.
    EXPECT_FALSE(window->inner_size().has_value());
    // Destroying the object after its system window must also work; doing it here keeps that step
    // inside the test, while the recorder is still alive.
    window.reset();
}

TEST_F(WebWindow, ReportsLosingTheFocus) {
    const auto window = make("main");
    ASSERT_TRUE(window);
    // The activation messages are sent by hand, so the result does not depend on which window the
    // desktop makes active. Only the loss is reported: the WA_ACTIVE message adds no entry.
    SendMessageW(window->handle(), WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    SendMessageW(window->handle(), WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    EXPECT_EQ(events.calls, std::vector<std::string>{"focus-lost:main"});
}

TEST(FramelessFrame, EdgesAndWebViewBounds) {
    struct Case {
        int x;
        int y;
        // Empty both for points inside the bands and for points outside the window.
        std::optional<ResizeEdge> edge;
    };
    // 800 × 600 at scale 2: bands of 10 pixels, corners of 24.
    const Case cases[] = {
        {0, 0, ResizeEdge::north_west},
        {23, 5, ResizeEdge::north_west},
        {24, 5, ResizeEdge::north},
        {5, 23, ResizeEdge::north_west},
        {5, 24, ResizeEdge::west},
        {799, 0, ResizeEdge::north_east},
        {799, 599, ResizeEdge::south_east},
        {0, 599, ResizeEdge::south_west},
        {400, 590, ResizeEdge::south},
        {790, 300, ResizeEdge::east},
        {789, 300, std::nullopt},
        {400, 300, std::nullopt},
        {-1, 0, std::nullopt},
        {800, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // A corner reaches 24 pixels along an edge but only as deep as the band: 23,5 is still
        // north-west, while 24,5 is north. On the far side the band starts at 800 - 10 = 790, so
        // 789 is already inside.
        EXPECT_EQ(resize_edge_at(c.x, c.y, 800, 600, 2.0), c.edge) << c.x << "," << c.y;
    }
    // With the last argument true the web view leaves the 10-pixel band uncovered on each side;
    // with false it fills the client area.
    EXPECT_EQ(web_view_bounds(800, 600, 2.0, true), (ClientRect{10, 10, 790, 590}));
    EXPECT_EQ(web_view_bounds(800, 600, 2.0, false), (ClientRect{0, 0, 800, 600}));
    // In a client area too small for both bands the bounds become empty, not negative: at scale 1
    // the band is 5, so the bottom would be 8 - 5 = 3, above the top at 5, and is held at 5.
    EXPECT_EQ(web_view_bounds(12, 8, 1.0, true), (ClientRect{5, 5, 7, 5}));
}

} // namespace
} // namespace quillarby::desktop::windows_host
