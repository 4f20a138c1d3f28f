// A window's web view as the runtime would make it, through stand-ins of the runtime's objects:
// the controller is asked for the window, the browser's own tools, menus, zoom and keys are off
// before the page loads, the bridge goes in before the page loads, the page is kept on the
// program's own origin, only pages that loaded are reported, web messages reach the host with their
// sender, replies and scripts reach the page, the view covers the client area inside the resize
// border, and a page whose render process ended loads again.

#include "fake_web_view_runtime.h"
#include "utf16_text.h"
#include "webview/completion_handler.h"
#include "webview/web_view_settings.h"
#include "win32_error_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillarby::desktop::windows_host {
namespace {

using namespace webview;
using namespace web_view_testing;

// Plays the runtime's part by hand: complete_controller() delivers the controller, and the fake
// view keeps the script's completion in script_added until the test invokes it. That leaves a
// pause between adding the bridge and its completion, in which the test can see that no navigation
// has started.
TEST_F(WebViewWiring, TheBridgeGoesInBeforeThePageLoads) {
    EXPECT_EQ(environment->parent, window->handle());
    complete_controller();
    ASSERT_EQ(view.document_scripts.size(), 1u);
    // The view takes its scripts as UTF-16, so the text is converted back before searching. The
    // quotes are part of the first search: the script has to contain main as a quoted string, not
    // just as part of some other word.
    const std::string bridge = utf8_from_wide(view.document_scripts[0]);
    EXPECT_NE(bridge.find("\"main\""), std::string::npos);
    EXPECT_NE(bridge.find("window.chrome && window.chrome.webview"), std::string::npos);
    EXPECT_TRUE(view.navigations.empty()) << "the page waits for the bridge";
    ASSERT_TRUE(view.script_added);
    // Success of this completion is what starts the first navigation. Navigating any earlier could
    // let the page's own scripts run without the bridge.
    view.script_added->Invoke(S_OK, L"1");
    EXPECT_EQ(view.navigations, std::vector<std::wstring>{L"quillarby://localhost/index.html"});
    EXPECT_EQ(view.filters, std::vector<std::wstring>{L"quillarby://*"});
    EXPECT_TRUE(controller.visible);
    ASSERT_TRUE(controller.background.has_value());
    EXPECT_EQ(controller.background->r, 0x0D);
    EXPECT_EQ(controller.background->g, 0x0D);
    EXPECT_EQ(controller.background->b, 0x0E);
    EXPECT_EQ(controller.background->a, 0xFF);
    // An optional tells "set to FALSE" from "never set", which a plain BOOL could not. With
    // external drops off, the web view leaves dropped files to the window's own target.
    EXPECT_EQ(controller.external_drop, std::optional<BOOL>(FALSE));
    EXPECT_TRUE(events.failures.empty());
}

TEST_F(WebViewWiring, TheViewCoversTheClientAreaInsideTheResizeBorder) {
    complete_controller();
    ASSERT_FALSE(controller.bounds.empty());
    RECT client{};
    ASSERT_TRUE(GetClientRect(window->handle(), &client));
    // The band is 5 units scaled to physical pixels and rounded to the nearest, halves upwards: 5
    // at scale 1, 6 at 1.25 (from 6.25), 8 at 1.5 (from 7.5). An unknown scale counts as 1. The
    // test has to round just as the window does, or it is a pixel off at fractional scales.
    const int band = static_cast<int>(std::lround(5 * window->scale_factor().value_or(1)));
    const RECT& last = controller.bounds.back();
    EXPECT_EQ(last.left, band);
    EXPECT_EQ(last.top, band);
    EXPECT_EQ(last.right, client.right - band);
    EXPECT_EQ(last.bottom, client.bottom - band);
    // No message loop runs between the resize and the checks, so the view's bounds must be updated
    // before set_inner_size returns. At scale 1 the right edge becomes 1495 and the bottom edge
    // 895.
    ASSERT_TRUE(window->set_inner_size({1500, 900}));
    EXPECT_EQ(controller.bounds.back().right, 1500 - band);
    EXPECT_EQ(controller.bounds.back().bottom, 900 - band);
}

TEST_F(WebViewWiring, MessagesGoToTheHostWithTheirSenderAndRepliesComeBack) {
    complete_controller();
    ASSERT_TRUE(view.on_message);
    auto args = ComPtr<FakeMessageArgs>::adopt(
        new FakeMessageArgs(L"https://example.test/", L"{\"id\":1,\"message\":\"x\"}"));
    view.on_message->Invoke(&view, args.get());
    ASSERT_EQ(events.messages.size(), 1u);
    EXPECT_EQ(events.messages[0].first, "{\"id\":1,\"message\":\"x\"}");
    // A message from a foreign address is passed on, not dropped. The window only attaches the
    // sender's address and whether it was the top frame; deciding what to accept is left to the
    // receiver.
    EXPECT_EQ(events.messages[0].second.source_uri, "https://example.test/");
    EXPECT_TRUE(events.messages[0].second.top_frame);

    window->post_web_message_json(R"({"id":1,"ok":false,"error":"no"})");
    EXPECT_EQ(view.posted_json, std::vector<std::wstring>{LR"({"id":1,"ok":false,"error":"no"})"});
    window->run_page_script("window.x = 1;");
    EXPECT_EQ(view.executed, std::vector<std::wstring>{L"window.x = 1;"});
}

TEST_F(WebViewWiring, PagesStayOnTheProgramsOrigin) {
    complete_controller();
    ASSERT_TRUE(view.on_starting);
    struct Case {
        std::wstring uri;
        bool cancelled;
    };
    const Case cases[] = {
        {L"quillarby://localhost/chat.html", false},
        {L"about:blank", false},
        {L"https://example.test/", true},
        {L"quillarby://localhost.example.test/", true},
    };
    for (const Case& c : cases) {
        auto args = ComPtr<FakeStartingArgs>::adopt(new FakeStartingArgs(c.uri));
        view.on_starting->Invoke(&view, args.get());
        // A navigation that was never cancelled leaves the optional empty, which counts as FALSE
        // here, so a handler may either leave the flag alone or clear it.
        EXPECT_EQ(args->cancelled.value_or(FALSE) != FALSE, c.cancelled) << utf8_from_wide(c.uri);
    }
    ASSERT_TRUE(view.on_new_window);
    auto popup = ComPtr<FakeNewWindowArgs>::adopt(new FakeNewWindowArgs);
    view.on_new_window->Invoke(&view, popup.get());
    // Marking the request handled without supplying a window keeps the runtime from opening a
    // popup of its own.
    EXPECT_EQ(popup->handled, std::optional<BOOL>(TRUE));
}

TEST_F(WebViewWiring, PageLoadsAndTheShownOriginAreReported) {
    EXPECT_FALSE(window->shows_app_page()) << "no web view yet";
    // A script sent before the web view exists is dropped, not queued: nothing has been executed
    // even after the controller arrives.
    window->run_page_script("dropped();");
    complete_controller();
    EXPECT_TRUE(view.executed.empty());
    // The origin is judged from the view's current source at each call. No event is raised after
    // this change or the later one to about:blank, yet the answer follows both.
    view.source = L"quillarby://localhost/index.html";
    EXPECT_TRUE(window->shows_app_page());
    ASSERT_TRUE(view.on_completed);
    auto loaded = ComPtr<FakeCompletedArgs>::adopt(new FakeCompletedArgs(TRUE));
    view.on_completed->Invoke(&view, loaded.get());
    EXPECT_EQ(events.loaded, std::vector<std::string>{"quillarby://localhost/index.html"});
    view.source = L"about:blank";
    EXPECT_FALSE(window->shows_app_page());
}

TEST_F(WebViewWiring, OnlyNavigationsThatLoadedAreReported) {
    complete_controller();
    ASSERT_TRUE(view.on_completed);
    // A navigation off the program's origin is cancelled, and the runtime still completes it,
    // unsuccessfully; so does one that failed to load.
    view.source = L"quillarby://localhost/index.html";
    // The source already names a page of the program, so only the failed result can keep this
    // navigation from being reported.
    auto refused = ComPtr<FakeCompletedArgs>::adopt(new FakeCompletedArgs(FALSE));
    view.on_completed->Invoke(&view, refused.get());
    // Completion without arguments gives no proof of success and counts as not loaded.
    view.on_completed->Invoke(&view, nullptr);
    EXPECT_TRUE(events.loaded.empty());
    auto loaded = ComPtr<FakeCompletedArgs>::adopt(new FakeCompletedArgs(TRUE));
    view.on_completed->Invoke(&view, loaded.get());
    EXPECT_EQ(events.loaded, std::vector<std::string>{"quillarby://localhost/index.html"});
}

TEST_F(WebViewWiring, TheWebViewRunsWithoutTheBrowsersToolsMenusZoomAndKeys) {
    complete_controller();
    // Zero, as opposed to an empty optional, shows that the settings were reached and that no
    // navigation had started by then.
    EXPECT_EQ(view.navigations_before_settings, std::optional<std::size_t>(0));
    EXPECT_EQ(view.settings.dev_tools, std::optional<BOOL>(FALSE));
    EXPECT_EQ(view.settings.context_menus, std::optional<BOOL>(FALSE));
    EXPECT_EQ(view.settings.zoom_control, std::optional<BOOL>(FALSE));
    EXPECT_EQ(view.settings.browser_keys, std::optional<BOOL>(FALSE));
    EXPECT_TRUE(events.failures.empty());
}

// Two different outcomes: a setting the runtime does not have is skipped and the call still
// succeeds, while a setting it refuses makes the call fail, but only after the remaining ones have
// been applied.
TEST(WebViewSettings, AnOlderRuntimeKeepsItsKeysAndARefusalIsReportedWithTheRestApplied) {
    FakeWebView old_view;
    old_view.settings.old_runtime = true;
    ASSERT_TRUE(apply_web_view_settings(old_view));
    EXPECT_EQ(old_view.settings.dev_tools, std::optional<BOOL>(FALSE));
    EXPECT_EQ(old_view.settings.zoom_control, std::optional<BOOL>(FALSE));
    EXPECT_FALSE(old_view.settings.browser_keys.has_value());

    FakeWebView refusing;
    refusing.settings.refuse_context_menu = E_ACCESSDENIED;
    const Result<> refused = apply_web_view_settings(refusing);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "cannot turn off the context menu: " +
                  windows_host::win32_error_text(static_cast<std::uint32_t>(E_ACCESSDENIED)));
    EXPECT_EQ(refusing.settings.dev_tools, std::optional<BOOL>(FALSE));
    EXPECT_EQ(refusing.settings.zoom_control, std::optional<BOOL>(FALSE));
    EXPECT_EQ(refusing.settings.browser_keys, std::optional<BOOL>(FALSE));

    // This stub gives no settings object at all, so nothing can be applied and the error names the
    // reading step, not a single setting.
    testing::StubWebView without_settings;
    const Result<> unread = apply_web_view_settings(without_settings);
    ASSERT_FALSE(unread);
    EXPECT_EQ(unread.error(),
              "cannot read the web view's settings: " +
                  windows_host::win32_error_text(static_cast<std::uint32_t>(E_NOTIMPL)));
}

TEST_F(WebViewWiring, ACallbackAfterTheWindowWentDoesNothing) {
    window.reset();
    ASSERT_TRUE(environment->done);
    // The runtime may still hold the completion after the window is destroyed. The callback has to
    // notice that, leave the controller untouched and still return S_OK.
    EXPECT_EQ(environment->done->Invoke(S_OK, &controller), S_OK);
    EXPECT_TRUE(view.document_scripts.empty());
    EXPECT_FALSE(controller.visible);
}

TEST_F(WebViewWiring, APageWhoseRenderProcessEndedLoadsAgainAndALostBrowserIsReported) {
    complete_controller();
    // Completing the bridge script triggers the first navigation, the single entry that the later
    // counts start from.
    view.script_added->Invoke(S_OK, L"1");
    ASSERT_TRUE(view.on_process_failed);
    const std::wstring page = L"quillarby://localhost/index.html";
    const auto fail = [&](ProcessFailedKind kind) {
        auto args = ComPtr<FakeProcessFailedArgs>::adopt(new FakeProcessFailedArgs(kind));
        EXPECT_EQ(view.on_process_failed->Invoke(&view, args.get()), S_OK);
    };
    // A page that stopped answering may come back: it is left alone.
    fail(ProcessFailedKind::render_process_unresponsive);
    EXPECT_EQ(view.navigations, std::vector<std::wstring>{page});
    // The runtime gives the web view a new render process, with no page of ours in it.
    fail(ProcessFailedKind::render_process_exited);
    EXPECT_EQ(view.navigations, (std::vector<std::wstring>{page, page}));
    EXPECT_TRUE(events.lost.empty());
    EXPECT_TRUE(events.failures.empty());
    // Without the browser process no web view of the program can come back.
    fail(ProcessFailedKind::browser_process_exited);
    // A lost browser process goes to its own list, not to failures, and starts no further load:
    // the count stays at the first load plus one reload.
    EXPECT_EQ(events.lost, std::vector<std::string>{kBrowserProcessEndedMessage});
    EXPECT_EQ(view.navigations.size(), 2u);
}

TEST_F(WebViewWiring, AWebViewThatCannotBeSetUpIsReportedAndLoadsNoPage) {
    // Must be set before complete_controller(), which applies the settings. The refusal ends the
    // setup there, so neither the bridge nor the page follows.
    view.settings.refuse_context_menu = E_ACCESSDENIED;
    complete_controller();
    ASSERT_EQ(events.failures.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // system's error text free to vary.
    EXPECT_EQ(events.failures[0].rfind("Unable to set up the web view: ", 0), 0u)
        << events.failures[0];
    EXPECT_TRUE(view.document_scripts.empty());
    EXPECT_TRUE(view.navigations.empty());
}

TEST_F(WebViewWiring, AFailedControllerIsReported) {
    // The callback itself returns S_OK even when given an error and no controller; the failure
    // reaches the host through the events instead.
    ASSERT_EQ(environment->done->Invoke(E_ACCESSDENIED, nullptr), S_OK);
    ASSERT_EQ(events.failures.size(), 1u);
    EXPECT_EQ(events.failures[0].rfind("Unable to create the web view: ", 0), 0u);
    EXPECT_TRUE(view.document_scripts.empty());
}

} // namespace
} // namespace quillarby::desktop::windows_host
