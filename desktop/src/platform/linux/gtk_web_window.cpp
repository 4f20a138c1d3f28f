/*
 * Wraps one GTK window holding one WebKit view and reports what happens to them to a
 * WindowEventSink. The constructor sets up the page's message channels, creates the view around
 * them, connects the signals, realizes the window and may load the page; otherwise the page waits
 * for load_page. Static handlers receive the object as their user data and forward to the sink.
 * Once GTK has destroyed the window, destroyed_ makes queries answer empty and operations fail.
 * Sizes and positions cross the interface in physical pixels and are converted by the window's
 * scale factor.
 */
#include "gtk_web_window.h"

#include "glib_handles.h"
#include "page_bridge/app_origin.h"
#include "page_bridge/bridge_scripts.h"
#include "resize_edges.h"

#include <cmath>
#include <functional>
#include <gdk/gdkx.h>
#include <tuple>

namespace quillarby::desktop::linux_host {
namespace {

constexpr const char* kBridgeChannel = "quillarby";
constexpr const char* kPaintedChannel = "quillarby-painted";

// WebKit's script message handlers as the bridge's channels to the host.
const BridgeChannels& webkit_channels() {
    // Each script evaluates to a function that posts to its channel, or to undefined when WebKit
    // offers no such handler. postMessage is bound to, or called on, its handler because it needs
    // that object as its receiver.
    static const BridgeChannels channels{
        "(function () { var h = window.webkit && window.webkit.messageHandlers; "
        "var c = h && h.quillarby; return c ? c.postMessage.bind(c) : undefined; })()",
        "(function () { var h = window.webkit && window.webkit.messageHandlers; "
        "var c = h && h['quillarby-painted']; "
        "return c ? function () { c.postMessage(''); } : undefined; })()"};
    return channels;
}

// The bridge, for the top frame of the program's own pages, at document start.
void install_page_bridge(WebKitUserContentManager* content, std::string_view label) {
    const std::string source = page_bridge_script(label, webkit_channels());
    const std::string pattern = app_origin_pattern();
    // WebKit reads the allow list up to the null entry, and injects the script only into pages
    // whose address matches the pattern.
    const char* allowed[] = {pattern.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference to the script, so ours is given up.
    webkit_user_script_unref(script);
}

std::uint32_t current_time(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    // X11 window managers compare timestamps when deciding whether to grant focus or a drag, so
    // the server is asked for its present time. Other backends, and a window not yet realized, get
    // GDK_CURRENT_TIME.
    if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) {
        return gdk_x11_get_server_time(gdk_window);
    }
    return GDK_CURRENT_TIME;
}

GdkRGBA to_gdk(const Rgba& colour) {
    // Channels of 0 to 255 become 0.0 to 1.0, so 51 gives 0.2; the divisor is a double to avoid
    // integer division.
    return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                   colour.alpha / 255.0};
}

GdkWindowEdge gdk_edge(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::north:
        return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::south:
        return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::east:
        return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::west:
        return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::north_east:
        return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::north_west:
        return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::south_east:
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeEdge::south_west:
        // Leaves the switch for the return below, which also gives the function a result for a
        // value outside the enumeration.
        break;
    }
    return GDK_WINDOW_EDGE_SOUTH_WEST;
}

// The window itself shows the page's background colour until the web view first paints.
void paint_window_background(GtkWindow* window, const GdkRGBA& colour) {
    const GText rgba(gdk_rgba_to_string(&colour));
    // An opaque red gives "window { background-color: rgb(255,0,0); }".
    const std::string css = std::string("window { background-color: ") + rgba.get() + "; }";
    const auto provider = adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
    // The style context keeps its own reference to the provider, so the local handle may release
    // its one at the end.
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                   GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

} // namespace

GtkWebWindow::GtkWebWindow(const WindowDefinition& definition, WebKitWebContext* context,
                           WindowEventSink& sink, bool load_page_now, WebKitWebView* related_view)
    : label_(definition.label), sink_(sink) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // Our own reference keeps the GtkWindow's memory valid after gtk_widget_destroy, until the
    // destructor gives it up.
    g_object_ref_sink(window_);
    gtk_window_set_title(window_, definition.title.c_str());
    gtk_window_set_decorated(window_, definition.decorations);
    gtk_window_set_resizable(window_, definition.resizable);
    // Sizes are rounded to the nearest whole unit, not cut: 799.6 becomes 800.
    gtk_window_set_default_size(window_, static_cast<int>(std::lround(definition.size.width)),
                                static_cast<int>(std::lround(definition.size.height)));
    if (definition.min_size || definition.max_size) {
        GdkGeometry hints{};
        // GTK heeds only the fields whose bit is in the mask, so a limit that was not given may
        // stay zero in the hints.
        int mask = 0;
        if (definition.min_size) {
            hints.min_width = static_cast<int>(std::lround(definition.min_size->width));
            hints.min_height = static_cast<int>(std::lround(definition.min_size->height));
            mask |= GDK_HINT_MIN_SIZE;
        }
        if (definition.max_size) {
            hints.max_width = static_cast<int>(std::lround(definition.max_size->width));
            hints.max_height = static_cast<int>(std::lround(definition.max_size->height));
            mask |= GDK_HINT_MAX_SIZE;
        }
        gtk_window_set_geometry_hints(window_, nullptr, &hints, static_cast<GdkWindowHints>(mask));
    }
    if (definition.centered) {
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    }
    gtk_window_set_keep_above(window_, definition.always_on_top);
    gtk_window_set_skip_taskbar_hint(window_, definition.skip_taskbar);
    gtk_window_set_skip_pager_hint(window_, definition.skip_taskbar);
    gtk_window_set_accept_focus(window_, definition.focusable);
    gtk_window_set_focus_on_map(window_, definition.focus);
    if (definition.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
        // Without an RGBA visual (no alpha support on the screen) the window keeps its default
        // one. The visual has to be chosen before the window is realized further down.
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(GTK_WIDGET(window_), visual);
        }
        gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
    }

    content_ = webkit_user_content_manager_new();
    install_page_bridge(content_, label_);
    // The signal's detail after "::" is the channel's name and must match the name registered
    // below. Connecting before registering leaves no moment in which a message could arrive
    // unheard.
    g_signal_connect(content_, "script-message-with-reply-received::quillarby",
                     G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, kBridgeChannel,
                                                                           nullptr);
    g_signal_connect(content_, "script-message-received::quillarby-painted", G_CALLBACK(on_painted),
                     this);
    webkit_user_content_manager_register_script_message_handler(content_, kPaintedChannel);

    // A related view takes its web context (and web process) from the view it is related to.
    web_view_ = WEBKIT_WEB_VIEW(
        related_view != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related_view,
                                               "user-content-manager", content_, nullptr)
                                : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                               "user-content-manager", content_, nullptr));
    // Transparency takes precedence: a background colour given along with it is not used.
    if (definition.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(web_view_, &clear);
    } else if (definition.background_color) {
        const GdkRGBA colour = to_gdk(*definition.background_color);
        webkit_web_view_set_background_color(web_view_, &colour);
        paint_window_background(window_, colour);
    }
    gtk_widget_show(GTK_WIDGET(web_view_));
    if (!definition.decorations && definition.resizable) {
        // No frame to drag: the window brings its own resize handles.
        add_with_resize_edges(window_, GTK_WIDGET(web_view_));
    } else {
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
    }

    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
    g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(web_view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(web_view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     this);
    if (definition.file_drop_enabled) {
        // The callback captures this, which is why the destructor drops the drop target before
        // anything else.
        drop_target_ = std::make_unique<FileDropTarget>(
            GTK_WIDGET(web_view_),
            [this](const FileDropEvent& event) { sink_.on_file_drop(*this, event); });
    }

    // Realizing creates the GdkWindow even when the window starts hidden, so code that needs that
    // surface, such as current_time, can work before the first show.
    gtk_widget_realize(GTK_WIDGET(window_));
    // Two copies with different lives: page_uri_ is the load still to be made and is cleared by
    // load_page, while page_address_ stays for loading the page again after the web process ends.
    page_uri_ = app_page_uri(definition.page);
    page_address_ = page_uri_;
    if (load_page_now) {
        load_page();
    }
    if (definition.visible) {
        gtk_widget_show(GTK_WIDGET(window_));
    }
}

GtkWebWindow::~GtkWebWindow() {
    drop_target_.reset();
    if (window_ != nullptr) {
        // Disconnected before gtk_widget_destroy below, so that on_destroy does not call the sink
        // about an object already in its destructor.
        g_signal_handlers_disconnect_by_data(window_, this);
        if (web_view_ != nullptr) {
            g_signal_handlers_disconnect_by_data(web_view_, this);
        }
        if (!destroyed_) {
            gtk_widget_destroy(GTK_WIDGET(window_));
        }
        g_object_unref(window_);
    }
    if (content_ != nullptr) {
        // The manager may be kept alive by others beyond this reference, and its handlers hold a
        // bare pointer to this object.
        g_signal_handlers_disconnect_by_data(content_, this);
        g_object_unref(content_);
    }
}

void GtkWebWindow::load_page() {
    // Loads at most once: the cleared address makes a second call do nothing and tells
    // on_web_process_terminated that the load was begun.
    if (!destroyed_ && !page_uri_.empty()) {
        webkit_web_view_load_uri(web_view_, page_uri_.c_str());
        page_uri_.clear();
    }
}

bool GtkWebWindow::shows_app_page() const {
    if (destroyed_) {
        return false;
    }
    const char* uri = webkit_web_view_get_uri(web_view_);
    // The address is null until the view has been given something to load, which counts as not
    // showing the program's page.
    return uri != nullptr && is_app_origin_uri(uri);
}

int GtkWebWindow::scale() const {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

std::optional<PhysicalPosition> GtkWebWindow::outer_position() const {
    if (destroyed_) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    gtk_window_get_position(window_, &x, &y);
    // GTK answers in logical units: 100,50 at scale 2 becomes 200,100.
    return PhysicalPosition{x * scale(), y * scale()};
}

std::optional<PhysicalSize> GtkWebWindow::inner_size() const {
    if (destroyed_) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_, &width, &height);
    // A negative size would turn into a huge number in the unsigned casts below.
    if (width < 0 || height < 0) {
        return std::nullopt;
    }
    return PhysicalSize{static_cast<std::uint32_t>(width * scale()),
                        static_cast<std::uint32_t>(height * scale())};
}

// Takes a plain function pointer, so GTK's own getters and lambdas without captures both fit. A
// destroyed window is not asked and gives an empty answer, which callers can tell from false.
std::optional<bool> GtkWebWindow::flag(gboolean (*query)(GtkWindow*)) const {
    if (destroyed_) {
        return std::nullopt;
    }
    return query(window_) != FALSE;
}

std::optional<bool> GtkWebWindow::is_maximized() const {
    return flag(gtk_window_is_maximized);
}

std::optional<bool> GtkWebWindow::is_minimized() const {
    return flag([](GtkWindow* window) {
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
        // A window without a surface counts as not minimized.
        return static_cast<gboolean>(surface != nullptr && (gdk_window_get_state(surface) &
                                                            GDK_WINDOW_STATE_ICONIFIED) != 0);
    });
}

std::optional<bool> GtkWebWindow::is_visible() const {
    return flag([](GtkWindow* window) { return gtk_widget_get_visible(GTK_WIDGET(window)); });
}

std::optional<bool> GtkWebWindow::is_focused() const {
    return flag(gtk_window_has_toplevel_focus);
}

std::optional<double> GtkWebWindow::scale_factor() const {
    if (destroyed_) {
        return std::nullopt;
    }
    return static_cast<double>(scale());
}

// The common gate of the operations that change the window. The operation runs before act returns,
// so callers may capture their locals by reference. Success means that GTK was asked, not that the
// window manager has complied.
Result<> GtkWebWindow::act(const std::function<void(GtkWindow*)>& operation) {
    if (destroyed_) {
        return failure("The window no longer exists");
    }
    operation(window_);
    return {};
}

Result<> GtkWebWindow::unmaximize() {
    return act(gtk_window_unmaximize);
}

Result<> GtkWebWindow::maximize() {
    return act(gtk_window_maximize);
}

Result<> GtkWebWindow::set_inner_size(PhysicalSize size) {
    const int factor = scale();
    return act([&](GtkWindow* window) {
        // Division drops the remainder, and the result is held at 1 or more: at factor 2, 1281
        // pixels become 640 units, and 1 pixel becomes 1 instead of 0.
        const int width = std::max(1, static_cast<int>(size.width) / factor);
        const int height = std::max(1, static_cast<int>(size.height) / factor);
        if (!gtk_window_get_resizable(window)) {
            // GTK holds a window that the user cannot resize at the size it asks for: change that.
            gtk_widget_set_size_request(GTK_WIDGET(window), width, height);
        }
        gtk_window_resize(window, width, height);
    });
}

Result<> GtkWebWindow::set_outer_position(PhysicalPosition position) {
    const int factor = scale();
    return act([&](GtkWindow* window) {
        // Integer division rounds towards zero, also left of or above the origin: at factor 2, -15
        // becomes -7.
        gtk_window_move(window, position.x / factor, position.y / factor);
    });
}

Result<> GtkWebWindow::show() {
    return act([](GtkWindow* window) { gtk_widget_show(GTK_WIDGET(window)); });
}

Result<> GtkWebWindow::hide() {
    return act([](GtkWindow* window) { gtk_widget_hide(GTK_WIDGET(window)); });
}

Result<> GtkWebWindow::unminimize() {
    return act(gtk_window_deiconify);
}

Result<> GtkWebWindow::set_focus() {
    // The timestamp goes with the request so that the window manager can treat it as recent.
    return act(
        [](GtkWindow* window) { gtk_window_present_with_time(window, current_time(window)); });
}

Result<> GtkWebWindow::minimize() {
    return act(gtk_window_iconify);
}

Result<> GtkWebWindow::toggle_maximize() {
    return act([](GtkWindow* window) {
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
    });
}

Result<> GtkWebWindow::request_close() {
    // Takes the same path as a close by the user: GTK sends a delete event, and on_delete_event
    // lets the sink keep the window open.
    return act(gtk_window_close);
}

Result<std::tuple<int, int>> GtkWebWindow::pointer_position() const {
    if (destroyed_) {
        return failure("The window no longer exists");
    }
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) {
        return failure("No pointer device to drag the window with");
    }
    int x = 0;
    int y = 0;
    // Root coordinates in GDK's logical units, left unscaled because the GTK drag calls take them
    // in that form.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return std::tuple{x, y};
}

Result<> GtkWebWindow::start_dragging() {
    // pointer_position makes the check for a destroyed window here, in place of act.
    return pointer_position().map([this](std::tuple<int, int> at) {
        // Button 1 is the button whose release ends the move; the window manager carries it out
        // from here.
        gtk_window_begin_move_drag(window_, 1, std::get<0>(at), std::get<1>(at),
                                   current_time(window_));
    });
}

Result<> GtkWebWindow::start_resize_drag(ResizeEdge edge) {
    return pointer_position().map([this, edge](std::tuple<int, int> at) {
        gtk_window_begin_resize_drag(window_, gdk_edge(edge), 1, std::get<0>(at), std::get<1>(at),
                                     current_time(window_));
    });
}

void GtkWebWindow::run_page_script(const std::string& script) {
    if (destroyed_) {
        return;
    }
    // The length is passed, so the script need not be measured again. With no callback given, the
    // script's result and its errors are not reported back.
    webkit_web_view_evaluate_javascript(web_view_, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

gboolean GtkWebWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    // TRUE stops GTK's default handling, which would destroy the window; so a sink that answers
    // true keeps it open.
    return window->sink_.on_close_requested(*window) ? TRUE : FALSE;
}

void GtkWebWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    // GTK can emit "destroy" more than once for a widget; the flag lets the sink hear of it a
    // single time.
    if (window->destroyed_) {
        return;
    }
    window->sink_.on_destroyed(*window);
    window->destroyed_ = true;
}

gboolean GtkWebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    window->sink_.on_focus_changed(*window, true);
    // FALSE lets GTK's own focus handling go on.
    return FALSE;
}

gboolean GtkWebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    window->sink_.on_focus_changed(*window, false);
    return FALSE;
}

void GtkWebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    // WebKit also sends the finished event after a failed load, so it marks the end of a load and
    // not its success.
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    auto* window = static_cast<GtkWebWindow*>(self);
    const char* uri = webkit_web_view_get_uri(view);
    window->sink_.on_page_loaded(*window, uri != nullptr ? uri : "");
}

// A crashed (or, past its memory limit, ended) web process leaves the view blank: WebKit starts a
// new one on the next load, so the window's page loads again. A page not yet loaded waits for its
// own load.
void GtkWebWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                             gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    // An empty page_uri_ means that load_page has already run. The reload uses the window's own
    // page address, not the one the view last showed.
    if (!window->destroyed_ && window->page_uri_.empty()) {
        webkit_web_view_load_uri(view, window->page_address_.c_str());
    }
}

// The web views show the program's own pages only: a navigation elsewhere (a link, a page
// setting its location) is refused, so no outside page ever runs with the bridge.
gboolean GtkWebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // Decisions about responses are left to WebKit's default.
        return FALSE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // A new-window action never passes this test, even for one of the program's own pages, and
    // neither does a request without an address; both are refused below.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
        (is_app_origin_uri(uri) || std::string_view(uri) == "about:blank")) {
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    // TRUE tells WebKit that the decision has been made here, so its default handler does not run.
    return TRUE;
}

GtkWidget* GtkWebWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    // Null means that no view is provided for the page's request, so a window.open call opens
    // nothing.
    return nullptr;
}

void GtkWebWindow::on_painted(WebKitUserContentManager*, JSCValue*, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    window->sink_.on_page_painted(*window);
}

gboolean GtkWebWindow::on_message(WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    PageReply answer(reply);
    // A value of another type is refused through the reply, without reaching the sink. TRUE is
    // returned here too, since the message has been dealt with.
    if (!jsc_value_is_string(value)) {
        answer.fail("The host bridge expects a JSON text");
        return TRUE;
    }
    const GText text(jsc_value_to_string(value));
    const std::string message = text ? text.get() : "";
    // The reply moves to the sink along with the message, so the answer need not be ready when
    // this handler returns.
    window->sink_.on_page_message(*window, message, std::move(answer));
    return TRUE;
}

} // namespace quillarby::desktop::linux_host
