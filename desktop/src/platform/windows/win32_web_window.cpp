/*
 * Runs a top-level window whose client area is filled by a WebView2 page. `create` makes the
 * window, places it and asks for the web view, which arrives later in `on_controller`; there the
 * settings, event handlers and bridge script are put in place before the first navigation. From
 * the constructor on, the window's user data leads `window_procedure` to the object, and
 * `on_message` keeps the web view's bounds, focus and lifetime in step with the window. Callbacks
 * of the web view may outlive the object, so those that need it reach it through `alive_`. What
 * happens to the window or page is told to the owner through `events_`.
 */
#include "win32_web_window.h"

#include "frameless_frame.h"
#include "page_bridge/app_origin.h"
#include "page_bridge/bridge_scripts.h"
#include "page_bridge/web_message_channel.h"
#include "utf16_text.h"
#include "webview/asset_responder.h"
#include "webview/co_task_text.h"
#include "webview/completion_handler.h"
#include "webview/web_view_settings.h"
#include "win32_app_icon.h"
#include "win32_error_text.h"
#include "win32_file_drop_target.h"

#include <algorithm>
#include <cmath>
#include <dwmapi.h>
#include <windowsx.h>

namespace quillarby::desktop::windows_host {

using namespace webview;

namespace {

constexpr wchar_t kWindowClassName[] = L"QuillarbyWebWindow";

Result<> register_window_class(WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // A change of width or height redraws the whole client area, not just the part uncovered.
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = load_app_icon(AppIconSize::large);
    window_class.hIconSm = load_app_icon(AppIconSize::small);
    window_class.lpszClassName = kWindowClassName;
    // Each window registers the class again; from the second on the answer is that it exists,
    // which is as good as success.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return failure("cannot register the window class: " + last_error_text());
    }
    return {};
}

// Gives the system the code of the border under the pointer, and the system then does the resizing
// itself. `south_west` leaves the switch for the last return, so every path returns a value.
LRESULT hit_test_code(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::north:
        return HTTOP;
    case ResizeEdge::south:
        return HTBOTTOM;
    case ResizeEdge::east:
        return HTRIGHT;
    case ResizeEdge::west:
        return HTLEFT;
    case ResizeEdge::north_east:
        return HTTOPRIGHT;
    case ResizeEdge::north_west:
        return HTTOPLEFT;
    case ResizeEdge::south_east:
        return HTBOTTOMRIGHT;
    case ResizeEdge::south_west:
        break;
    }
    return HTBOTTOMLEFT;
}

// Rounds to the nearest pixel, halves away from zero: 801 at 1.25 is 1001.25 and gives 1001, 333
// at 1.5 is 499.5 and gives 500.
int scaled(double logical, double scale) {
    return static_cast<int>(std::lround(logical * scale));
}

/// A solid brush, deleted when it goes.
class SolidBrush {
public:
    explicit SolidBrush(COLORREF colour) noexcept : brush_(CreateSolidBrush(colour)) {}
    ~SolidBrush() {
        if (brush_ != nullptr) {
            DeleteObject(brush_);
        }
    }
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;
    HBRUSH get() const noexcept { return brush_; }
    // CreateSolidBrush can fail, so test this before painting with `get`.
    explicit operator bool() const noexcept { return brush_ != nullptr; }

private:
    HBRUSH brush_;
};

// GDI's colour has no alpha, which is dropped, and keeps red in the lowest byte: red 255, green
// 128, blue 0 becomes 0x000080FF.
COLORREF colour_ref(const Rgba& colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

} // namespace

// The order matters: the class before the window, the object before its placing, the placing
// before it is shown. Messages sent while CreateWindowExW runs find no object yet and get the
// system's default handling. Failures up to the window's making are returned; those of the web
// view come later through `events_`.
Result<std::unique_ptr<Win32WebWindow>> Win32WebWindow::create(const WindowDefinition& definition,
                                                               WebWindowEvents& events,
                                                               const WebViewSetup& setup) {
    if (auto registered = register_window_class(window_procedure); !registered) {
        return failure(registered.error());
    }
    const WindowStyles styles = window_styles_for(definition);
    // Made at the logical size; `place_initially` scales it to the window's monitor.
    HWND window = CreateWindowExW(
        styles.ex_style, kWindowClassName, wide_from_utf8(definition.title).c_str(), styles.style,
        CW_USEDEFAULT, CW_USEDEFAULT, scaled(definition.size.width, 1),
        scaled(definition.size.height, 1), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return failure("cannot create the window: " + last_error_text());
    }
    std::unique_ptr<Win32WebWindow> made(
        new Win32WebWindow(window, definition, styles, events, setup));
    made->place_initially(definition);
    // Without an environment the window works with no page in it. With one, this only sends the
    // request: the window can be on screen before the web view exists, painted by WM_ERASEBKGND.
    if (setup.environment) {
        made->start_web_view();
    }
    if (definition.visible) {
        (void)made->show();
    }
    return made;
}

Win32WebWindow::Win32WebWindow(HWND window, const WindowDefinition& definition, WindowStyles styles,
                               WebWindowEvents& events, WebViewSetup setup)
    : Win32FrameWindow(window), label_(definition.label), page_uri_(app_page_uri(definition.page)),
      styles_(styles), min_size_(definition.min_size), max_size_(definition.max_size),
      background_(definition.background_color), transparent_(definition.transparent),
      events_(events), setup_(std::move(setup)), alive_(std::make_shared<Win32WebWindow*>(this)) {
    // From here on messages reach `on_message`, even in the middle of this constructor, so what it
    // reads has to be set in the initializer list above. The SetWindowPos at the end depends on
    // this.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (definition.file_drop_enabled) {
        // The callback holds a plain `this`, which is why the destructor and WM_DESTROY both drop
        // the registration.
        drops_ = std::make_unique<FileDropRegistration>(
            window, [this](const FileDropEvent& event) { events_.on_file_drop(*this, event); });
    }
    if (styles_.frameless && (definition.shadow || transparent_)) {
        // A frame one pixel into the client area gives the frameless window the system's shadow;
        // a transparent window lets the whole client area show through.
        const int extent = transparent_ ? -1 : 1;
        const MARGINS margins{extent, extent, extent, extent};
        DwmExtendFrameIntoClientArea(window, &margins);
    }
    // The frame is measured again now that the window answers its own size messages.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Win32WebWindow::~Win32WebWindow() {
    *alive_ = nullptr;
    // By now `alive_` points to null, so a callback of the web view that comes in during the rest
    // of the teardown does nothing.
    drops_.reset();
    // The handle is null when WM_NCDESTROY has already been handled. Otherwise the window is still
    // there, and clearing its user data sends later messages to DefWindowProcW instead of to a
    // destroyed object.
    if (handle() != nullptr) {
        SetWindowLongPtrW(handle(), GWLP_USERDATA, 0);
    }
    // Still set only if WM_DESTROY has not closed it before.
    if (controller_) {
        controller_->Close();
    }
}

// A scale that cannot be read counts as 1.0, so logical and physical sizes are then the same.
double Win32WebWindow::scale() const {
    return scale_factor().value_or(1.0);
}

void Win32WebWindow::place_initially(const WindowDefinition& definition) {
    const double factor = scale();
    // The size is set before the window is measured below, because centring needs the outer size
    // at this scale, frame included.
    const PhysicalSize inner{static_cast<std::uint32_t>(scaled(definition.size.width, factor)),
                             static_cast<std::uint32_t>(scaled(definition.size.height, factor))};
    (void)set_inner_size(inner);
    // No definition gives a position: the system's default place (CW_USEDEFAULT) means nothing
    // to a pop-up window, which would open at the screen's corner. Centred windows and those the
    // system places both open in the middle of the primary monitor's work area; a restored
    // geometry moves the main window afterwards.
    RECT outer{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The primary monitor has its top-left corner at 0,0, so that point finds it. If either call
    // fails the window stays where the system put it.
    if (!GetWindowRect(handle(), &outer) ||
        !GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return;
    }
    const RECT& area = monitor.rcWork;
    // In a work area of 1920 by 1040 at 0,0, a window of 800 by 600 goes to (1920 - 800) / 2 = 560
    // and (1040 - 600) / 2 = 220. One 2000 wide would get -40, which is raised to 0.
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // A window larger than the work area keeps its top-left corner (and its title bar) on it.
    (void)set_outer_position(
        PhysicalPosition{area.left + std::max<LONG>(0, (area.right - area.left - width) / 2),
                         area.top + std::max<LONG>(0, (area.bottom - area.top - height) / 2)});
}

// Takes physical pixels. A framed window is left to the base class; for a frameless one
// WM_NCCALCSIZE gives no room to a frame, so the size can be set directly.
Result<> Win32WebWindow::set_inner_size(PhysicalSize size) {
    if (!styles_.frameless) {
        return Win32FrameWindow::set_inner_size(size);
    }
    // The client area is the whole window.
    if (!SetWindowPos(handle(), nullptr, 0, 0, static_cast<int>(size.width),
                      static_cast<int>(size.height), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return failure("cannot resize the window: " + last_error_text());
    }
    return {};
}

// True for a frameless window that can be resized and is not maximized. The hit test and the web
// view's bounds both go by this answer; changing the rule for one of them alone would put them out
// of step.
bool Win32WebWindow::in_resize_band_mode() const {
    return styles_.frameless && (styles_.style & WS_THICKFRAME) != 0 && !IsZoomed(handle());
}

// False as well while there is no web view and when its address cannot be read. The string that
// get_Source gives belongs to the caller and is handed on to `take_co_task_text`.
bool Win32WebWindow::shows_app_page() const {
    if (!web_view_) {
        return false;
    }
    LPWSTR source = nullptr;
    if (FAILED(web_view_->get_Source(&source))) {
        return false;
    }
    return is_app_origin_uri(take_co_task_text(source));
}

// Does nothing before the web view has arrived: the script is dropped, not kept for later.
// ExecuteScript returns before the script has run, and its result is ignored.
void Win32WebWindow::run_page_script(const std::string& script) {
    if (!web_view_) {
        return;
    }
    const auto ignore_result = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
        [](HRESULT, LPCWSTR) { return S_OK; });
    web_view_->ExecuteScript(wide_from_utf8(script).c_str(), ignore_result.get());
}

// As with scripts, a message sent before the web view exists is lost. The text has to be valid
// JSON already; it is passed on as it is and a refusal is not reported.
void Win32WebWindow::post_web_message_json(const std::string& json) {
    if (web_view_) {
        web_view_->PostWebMessageAsJson(wide_from_utf8(json).c_str());
    }
}

void Win32WebWindow::start_web_view() {
    // The handlers keep a weak reference to a shared pointer to the window. They check both steps:
    // the lock fails once `alive_` is gone, and the pointer inside is null once the destructor has
    // begun.
    std::weak_ptr<Win32WebWindow*> alive = alive_;
    const auto done = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [alive](HRESULT result, ICoreWebView2Controller* controller) {
            const auto self = alive.lock();
            return self && *self ? (*self)->on_controller(result, controller) : S_OK;
        });
    const HRESULT started = setup_.environment->CreateCoreWebView2Controller(handle(), done.get());
    // Only a request that could not be made is reported here. One that was made and then failed is
    // reported by `on_controller`, so the owner hears of a failure once.
    if (FAILED(started)) {
        events_.on_web_view_failed(*this,
                                   "Unable to create the web view: " +
                                       win32_error_text(static_cast<std::uint32_t>(started)));
    }
}

// Finishes the set-up when the runtime hands over the controller. Problems go to `events_` and the
// answer is S_OK all the same, since the runtime can do nothing with them.
HRESULT Win32WebWindow::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
    // A success code without a controller is treated as a failure too, with E_POINTER standing in
    // for the missing error.
    if (FAILED(result) || controller == nullptr) {
        events_.on_web_view_failed(*this, "Unable to create the web view: " +
                                              win32_error_text(static_cast<std::uint32_t>(
                                                  FAILED(result) ? result : E_POINTER)));
        return S_OK;
    }
    // The controller is only lent for the length of the callback, so a reference to it is kept.
    controller_ = ComPtr<ICoreWebView2Controller>::retain(controller);
    // A runtime without this interface keeps its own default background; the set-up goes on.
    if (const auto with_colour = controller_.query<ICoreWebView2Controller2>()) {
        // With no colour given both this and WM_ERASEBKGND use white, so an opaque window looks
        // the same before and after the web view covers it.
        const Rgba colour = transparent_ ? Rgba{} : background_.value_or(Rgba{255, 255, 255, 255});
        with_colour->put_DefaultBackgroundColor(
            WebViewColor{colour.alpha, colour.red, colour.green, colour.blue});
    }
    if (FAILED(controller_->get_CoreWebView2(web_view_.put())) || !web_view_) {
        events_.on_web_view_failed(*this, "Unable to reach the window's web view");
        return S_OK;
    }
    // Before the first navigation, so that no page ever runs with the browser's defaults.
    if (const Result<> applied = apply_web_view_settings(*web_view_.get()); !applied) {
        events_.on_web_view_failed(*this, "Unable to set up the web view: " + applied.error());
        return S_OK;
    }
    std::weak_ptr<Win32WebWindow*> alive = alive_;
    // The handlers stay for the web view's whole life and are never removed one by one, so each
    // registration may overwrite the same token.
    EventToken token{};
    const auto requested = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
        [alive](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            const auto self = alive.lock();
            // Leaving without an answer lets the request take its normal course.
            if (!self || !*self || args == nullptr || (*self)->setup_.assets == nullptr) {
                return S_OK;
            }
            return answer_asset_request(*(*self)->setup_.environment.get(), *(*self)->setup_.assets,
                                        *args);
        });
    web_view_->add_WebResourceRequested(requested.get(), &token);
    // The event is raised only for requests that match a filter, so the handler alone would never
    // be called.
    web_view_->AddWebResourceRequestedFilter(kAppRequestFilter, WebResourceContext::all);

    const auto message = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
        [alive](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            const auto self = alive.lock();
            if (!self || !*self || args == nullptr) {
                return S_OK;
            }
            LPWSTR raw_source = nullptr;
            WebMessageSender sender;
            if (SUCCEEDED(args->get_Source(&raw_source))) {
                sender.source_uri = take_co_task_text(raw_source);
            }
            // This event carries the top-level document's messages only; a frame's messages
            // arrive through the frame's own event, which the program does not take.
            sender.top_frame = true;
            // A page that posted a string gives that string; for other values the first call fails
            // and the JSON text is taken: posting "hi" gives hi, posting an object with a = 1
            // gives {"a":1}. The two cases look alike to the receiver.
            LPWSTR raw_text = nullptr;
            if (FAILED(args->TryGetWebMessageAsString(&raw_text)) &&
                FAILED(args->get_WebMessageAsJson(&raw_text))) {
                return S_OK;
            }
            const std::string text = take_co_task_text(raw_text);
            (*self)->events_.on_web_message(**self, text, sender);
            return S_OK;
        });
    web_view_->add_WebMessageReceived(message.get(), &token);

    const auto completed = make_handler<ICoreWebView2NavigationCompletedEventHandler>(
        [alive](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) {
            const auto self = alive.lock();
            if (!self || !*self || sender == nullptr) {
                return S_OK;
            }
            // A navigation may have brought new windows of the web view's own.
            if ((*self)->drops_) {
                (*self)->drops_->claim_inner_windows();
            }
            // A navigation that failed or was cancelled (one off the program's origin) loaded
            // nothing: only a page that loaded counts.
            BOOL succeeded = FALSE;
            // A result that cannot be read counts as a failed navigation, so `on_page_loaded` is
            // not called on a guess.
            if (args == nullptr || FAILED(args->get_IsSuccess(&succeeded)) || !succeeded) {
                return S_OK;
            }
            LPWSTR raw_source = nullptr;
            const std::string uri =
                SUCCEEDED(sender->get_Source(&raw_source)) ? take_co_task_text(raw_source) : "";
            (*self)->events_.on_page_loaded(**self, uri);
            return S_OK;
        });
    web_view_->add_NavigationCompleted(completed.get(), &token);

    // The web view shows the program's own pages only, and opens no windows of its own.
    const auto starting = make_handler<ICoreWebView2NavigationStartingEventHandler>(
        [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            if (args == nullptr) {
                return S_OK;
            }
            LPWSTR raw_uri = nullptr;
            const bool read = SUCCEEDED(args->get_Uri(&raw_uri));
            const std::string uri = take_co_task_text(raw_uri);
            // An address that could not be read is cancelled like one that is not allowed.
            if (!read || !is_allowed_navigation(uri)) {
                args->put_Cancel(TRUE);
            }
            return S_OK;
        });
    web_view_->add_NavigationStarting(starting.get(), &token);
    const auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            if (args != nullptr) {
                // Handled without a window being supplied means that none opens, neither here nor
                // in a browser window of the runtime's own.
                args->put_Handled(TRUE);
            }
            return S_OK;
        });
    web_view_->add_NewWindowRequested(new_window.get(), &token);
    const auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
        [alive](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            const auto self = alive.lock();
            ProcessFailedKind kind{};
            // The kind decides what is done, so a failure whose kind cannot be read is passed
            // over.
            if (self && *self && args != nullptr && SUCCEEDED(args->get_ProcessFailedKind(&kind))) {
                (*self)->on_process_failed(kind);
            }
            return S_OK;
        });
    web_view_->add_ProcessFailed(failed.get(), &token);
    if (drops_) {
        // Files dropped on the page go to the window's own drop target, which knows their paths,
        // never to the page (which would open them).
        if (const auto with_drops = controller_.query<ICoreWebView2Controller4>()) {
            with_drops->put_AllowExternalDrop(FALSE);
        }
    }

    // The page loads once the bridge is in place for its first document.
    const auto injected =
        make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [alive](HRESULT, LPCWSTR) {
                // Adding the script is not finished when the call below returns. Navigating there
                // instead of here could let the first document start without the bridge.
                const auto self = alive.lock();
                if (self && *self && (*self)->web_view_) {
                    (*self)->web_view_->Navigate(wide_from_utf8((*self)->page_uri_).c_str());
                }
                return S_OK;
            });
    // Added once, the script runs in each document made afterwards, so the new navigation in
    // `on_process_failed` need not add it again. The window's label is part of the script's text.
    web_view_->AddScriptToExecuteOnDocumentCreated(
        wide_from_utf8(page_bridge_script(label_, web_message_channels())).c_str(), injected.get());

    // WM_SIZE messages that came before `controller_` was set changed nothing, so the present size
    // has to be applied here.
    update_web_view_bounds();
    controller_->put_IsVisible(TRUE);
    if (drops_) {
        // The web view's windows now fill the window, with drop targets of their own.
        drops_->claim_inner_windows();
    }
    return S_OK;
}

// Tells a loss that needs a new web view, which is left to the owner, from one that a new
// navigation mends.
void Win32WebWindow::on_process_failed(ProcessFailedKind kind) {
    switch (kind) {
    case ProcessFailedKind::browser_process_exited:
        // Every web view of the environment went with it.
        events_.on_web_view_lost(*this, kBrowserProcessEndedMessage);
        break;
    case ProcessFailedKind::render_process_exited:
        // The runtime gives the web view a new render process, which shows no page of ours.
        if (web_view_) {
            // Loads the window's first page again, not the address the page had reached; whatever
            // state the page kept in memory is gone.
            web_view_->Navigate(wide_from_utf8(page_uri_).c_str());
        }
        break;
    default:
        // An unresponsive page may still come back; the other processes are frames' and the
        // runtime's helpers, which it starts again itself.
        break;
    }
}

void Win32WebWindow::update_web_view_bounds() {
    if (!controller_) {
        return;
    }
    RECT client{};
    if (!GetClientRect(handle(), &client)) {
        return;
    }
    // A client rectangle starts at 0,0, so its right and bottom are the width and height. Scale
    // and band mode are read anew each time, as both can change with the window.
    const ClientRect bounds =
        web_view_bounds(client.right, client.bottom, scale(), in_resize_band_mode());
    controller_->put_Bounds(RECT{bounds.left, bounds.top, bounds.right, bounds.bottom});
}

LRESULT CALLBACK Win32WebWindow::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
    // Null before the constructor has stored the object and again after WM_NCDESTROY or the
    // destructor.
    auto* self = reinterpret_cast<Win32WebWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // No exception leaves for the system.
    try {
        // When handling throws, the message gets the default treatment even if part of the work
        // was done. For WM_CLOSE that default destroys the window.
        return self->on_message(message, wparam, lparam);
    } catch (...) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT Win32WebWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    HWND window = handle();
    switch (message) {
    case WM_NCCALCSIZE:
        // Returning 0 with the rectangle unchanged makes the client area as large as the window,
        // which removes the system's frame.
        if (styles_.frameless && wparam == TRUE) {
            if (IsZoomed(window)) {
                // A maximized window reaches past its monitor by its frame: keep the content on it.
                auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
                const UINT dpi = GetDpiForWindow(window);
                // Both metrics are read at the window's own DPI. With 8 pixels in all, a proposed
                // rectangle from -8,-8 to 1928,1048 shrinks to 0,0 to 1920,1040.
                const int frame = GetSystemMetricsForDpi(SM_CXFRAME, dpi) +
                                  GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
                InflateRect(&params->rgrc[0], -frame, -frame);
            }
            return 0;
        }
        break;
    case WM_NCHITTEST:
        if (styles_.frameless) {
            if (!in_resize_band_mode()) {
                return HTCLIENT;
            }
            // The macros keep the sign. On a monitor to the left of the primary one x may be -100,
            // which LOWORD would turn into 65436.
            POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            RECT client{};
            ScreenToClient(window, &point);
            GetClientRect(window, &client);
            const auto edge =
                resize_edge_at(point.x, point.y, client.right, client.bottom, scale());
            // No edge means the page's area: a frameless window has no title bar of the system's
            // to report.
            return edge ? hit_test_code(*edge) : HTCLIENT;
        }
        break;
    case WM_ERASEBKGND:
        if (!transparent_) {
            RECT client{};
            GetClientRect(window, &client);
            // Painting the window's colour keeps another one from flashing up before the page is
            // drawn or while the window grows.
            const SolidBrush brush(colour_ref(background_.value_or(Rgba{255, 255, 255})));
            if (brush) {
                FillRect(reinterpret_cast<HDC>(wparam), &client, brush.get());
            }
        }
        // Says that the background is done, also for a transparent window, where leaving it
        // unpainted is intended.
        return 1;
    case WM_GETMINMAXINFO:
        if (min_size_ || max_size_) {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            // The limits are logical sizes of the client area, while the system wants physical
            // sizes of the whole window. A frameless 400 by 300 at scale 1.5 gives 600 by 450; for
            // a framed window the frame is added to that.
            const auto outer_of = [&](const LogicalSize& inner) {
                RECT outer{0, 0, scaled(inner.width, scale()), scaled(inner.height, scale())};
                if (!styles_.frameless) {
                    AdjustWindowRectExForDpi(&outer, styles_.style, FALSE, styles_.ex_style,
                                             GetDpiForWindow(window));
                }
                return POINT{outer.right - outer.left, outer.bottom - outer.top};
            };
            // Each limit is set only if the definition has it; the other keeps the value the
            // system filled in.
            if (min_size_) {
                limits->ptMinTrackSize = outer_of(*min_size_);
            }
            if (max_size_) {
                limits->ptMaxTrackSize = outer_of(*max_size_);
            }
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // Taking the suggested rectangle keeps the window's apparent size on the new monitor. A
        // changed size brings WM_SIZE, which works out the web view's bounds at the new scale.
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        // A minimized window has no useful client size, so the web view keeps its bounds until the
        // window is restored.
        if (wparam != SIZE_MINIMIZED) {
            update_web_view_bounds();
        }
        return 0;
    case WM_MOVE:
        if (controller_) {
            // The web view cannot see its parent move; without this its pop-ups, such as lists and
            // menus, could open at the old place.
            controller_->NotifyParentWindowPositionChanged();
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) {
            events_.on_focus_lost(*this);
        } else if (controller_) {
            // The keyboard has to go to the page. Returning 0 also skips the default handling,
            // which would put the focus on the window itself.
            controller_->MoveFocus(MoveFocusReason::programmatic);
        }
        return 0;
    case WM_CLOSE:
        // True from the owner means that the window stays; otherwise it is destroyed here and the
        // teardown goes on in WM_DESTROY.
        if (!events_.on_close_requested(*this)) {
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        // The drop target and the web view are released while the window still exists, since both
        // are tied to it. `controller_` and `web_view_` are emptied, so messages and calls that
        // come later find nothing to use.
        drops_.reset();
        if (controller_) {
            controller_->Close();
            controller_.reset();
        }
        web_view_.reset();
        // Comes last: the web view is already closed when the owner hears of it, and nothing in
        // this case touches the object afterwards.
        events_.on_destroyed(*this);
        return 0;
    case WM_NCDESTROY:
        // The last message a window gets. Object and window are parted here so that the destructor
        // leaves the dead handle alone; the local `window` still names it for the default
        // handling.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        forget_handle();
        return DefWindowProcW(window, message, wparam, lparam);
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace quillarby::desktop::windows_host
