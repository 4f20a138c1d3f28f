#pragma once
// One window of the program: a GTK top-level window holding one WebKit web view that shows a
// page of the program's own origin, loaded again when the web process behind it ends. Geometry
// is read and set in physical pixels (GTK's logical pixels times the window's scale factor).

#include "app_context.h"
#include "file_drop_target.h"
#include "page_reply.h"
#include "platform.h"

#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <webkit2/webkit2.h>

namespace quillarby::desktop::linux_host {

class GtkWebWindow;

/// What a window reports to the host. Called on the main thread.
class WindowEventSink {
public:
    virtual ~WindowEventSink() = default;
    /// The user or a page asked to close the window; answer true to keep it open.
    virtual bool on_close_requested(GtkWebWindow& window) = 0;
    virtual void on_destroyed(GtkWebWindow& window) = 0;
    virtual void on_focus_changed(GtkWebWindow& window, bool focused) = 0;
    /// A navigation of the window's web view has completed.
    virtual void on_page_loaded(GtkWebWindow& window, std::string_view uri) = 0;
    /// The window's page has shown its first content.
    virtual void on_page_painted(GtkWebWindow& window) = 0;
    /// A step of a drag of files over the window (only for windows that accept file drops).
    virtual void on_file_drop(GtkWebWindow& window, const FileDropEvent& event) = 0;
    /// A message of the page bridge; `reply` takes the single answer.
    virtual void on_page_message(GtkWebWindow& window, std::string_view message,
                                 PageReply reply) = 0;
};

class GtkWebWindow final : public HostWindow {
public:
    /// Creates the window hidden (unless the definition says visible), with its web view loading
    /// the definition's page at once or when `load_page` is called. A web view made related to
    /// `related_view` (when given) shares that view's web process.
    GtkWebWindow(const WindowDefinition& definition, WebKitWebContext* context,
                 WindowEventSink& sink, bool load_page_now = true,
                 WebKitWebView* related_view = nullptr);
    ~GtkWebWindow() override;
    GtkWebWindow(const GtkWebWindow&) = delete;
    GtkWebWindow& operator=(const GtkWebWindow&) = delete;

    const std::string& label() const { return label_; }
    GtkWindow* gtk_window() const { return window_; }
    WebKitWebView* web_view() const { return web_view_; }
    /// Starts loading the definition's page, when that has not started yet.
    void load_page();

    std::optional<PhysicalPosition> outer_position() const override;
    std::optional<PhysicalSize> inner_size() const override;
    std::optional<bool> is_maximized() const override;
    std::optional<bool> is_minimized() const override;
    std::optional<bool> is_visible() const override;
    std::optional<bool> is_focused() const override;
    std::optional<double> scale_factor() const override;
    Result<> unmaximize() override;
    Result<> maximize() override;
    Result<> set_inner_size(PhysicalSize size) override;
    Result<> set_outer_position(PhysicalPosition position) override;
    Result<> show() override;
    Result<> hide() override;
    Result<> unminimize() override;
    Result<> set_focus() override;
    Result<> minimize() override;
    Result<> toggle_maximize() override;
    Result<> request_close() override;
    Result<> start_dragging() override;
    Result<> start_resize_drag(ResizeEdge edge) override;
    bool shows_app_page() const override;
    void run_page_script(const std::string& script) override;

private:
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    static void on_painted(WebKitUserContentManager*, JSCValue*, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer self);
    int scale() const;
    /// The pointer device and its position on the screen (GTK's pixels), for a drag.
    Result<std::tuple<int, int>> pointer_position() const;
    /// A yes/no query of the window; nothing when the window is gone.
    std::optional<bool> flag(gboolean (*query)(GtkWindow*)) const;
    /// Runs `operation` on the window; an error when the window is gone.
    Result<> act(const std::function<void(GtkWindow*)>& operation);

    std::string label_;
    WindowEventSink& sink_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* web_view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    /// The page still to load.
    std::string page_uri_;
    /// The definition's page, loaded again when the web process that showed it ended.
    std::string page_address_;
    bool destroyed_ = false;
    /// Present while the definition enables file drops.
    std::unique_ptr<FileDropTarget> drop_target_;
};

} // namespace quillarby::desktop::linux_host
