#pragma once
// One window of the program on Windows: a top-level window made from its definition (frameless
// or framed, minimum size, background colour, hidden, centred) holding one web view that shows a
// page of the program's own origin. The web view comes a little later than the window (the
// runtime makes it asynchronously); until then scripts and messages for the page are dropped.
// Files dropped anywhere on a window that takes drops reach the window's own drop target, also
// over the windows the web view makes inside it; a page whose render process ended loads again.

#include "file_drop.h"
#include "page_bridge/web_message.h"
#include "webview/com_ptr.h"
#include "win32_frame_window.h"
#include "win32_window_style.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop {
class AssetProtocol;
}

namespace quillarby::desktop::windows_host {

class Win32WebWindow;

/// What a window reports to the host. Called on the UI thread.
class WebWindowEvents {
public:
    virtual ~WebWindowEvents() = default;
    /// The user or a page asked to close the window; answer true to keep it open.
    virtual bool on_close_requested(Win32WebWindow& window) = 0;
    /// The window is being destroyed; it is still there during the call.
    virtual void on_destroyed(Win32WebWindow& window) = 0;
    virtual void on_focus_lost(Win32WebWindow& window) = 0;
    /// A navigation of the window's web view has completed, at `uri`.
    virtual void on_page_loaded(Win32WebWindow& window, std::string_view uri) = 0;
    /// A web message from the page (web_message.h); `sender` as the web view reports it.
    virtual void on_web_message(Win32WebWindow& window, std::string_view text,
                                const WebMessageSender& sender) = 0;
    /// A step of a drag of files over the window (only for windows that accept file drops).
    virtual void on_file_drop(Win32WebWindow& window, const FileDropEvent& event) = 0;
    /// The window's web view could not be made or set up: the window can show no page.
    virtual void on_web_view_failed(Win32WebWindow& window, const std::string& error) = 0;
    /// The window's web view is gone for good: the runtime's browser process ended.
    virtual void on_web_view_lost(Win32WebWindow& window, const std::string& error) = 0;
};

/// What a window's web view reports when the runtime's browser process has ended.
inline constexpr char kBrowserProcessEndedMessage[] =
    "The web view's browser process ended unexpectedly; start Quillarby again.";

/// What every window's web view is made with: the environment, the program's origin and the
/// bridge script for a window label.
struct WebViewSetup {
    webview::ComPtr<webview::ICoreWebView2Environment> environment;
    const AssetProtocol* assets = nullptr;
};

class Win32WebWindow final : public Win32FrameWindow {
public:
    /// Makes the window of `definition` (hidden unless it says visible) and starts making its
    /// web view, which then loads the definition's page. Call on the UI thread.
    static Result<std::unique_ptr<Win32WebWindow>>
    create(const WindowDefinition& definition, WebWindowEvents& events, const WebViewSetup& setup);
    ~Win32WebWindow() override;

    const std::string& label() const { return label_; }

    Result<> set_inner_size(PhysicalSize size) override;
    bool shows_app_page() const override;
    void run_page_script(const std::string& script) override;
    /// Posts a JSON value (a reply frame) to the page; dropped while no web view is there.
    void post_web_message_json(const std::string& json);

private:
    Win32WebWindow(HWND window, const WindowDefinition& definition, WindowStyles styles,
                   WebWindowEvents& events, WebViewSetup setup);
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
    double scale() const;
    bool in_resize_band_mode() const;
    void start_web_view();
    HRESULT on_controller(HRESULT result, webview::ICoreWebView2Controller* controller);
    /// A process of the runtime failed: the page loads again when its render process ended.
    void on_process_failed(webview::ProcessFailedKind kind);
    void update_web_view_bounds();
    void place_initially(const WindowDefinition& definition);

    std::string label_;
    std::string page_uri_;
    WindowStyles styles_;
    std::optional<LogicalSize> min_size_;
    std::optional<LogicalSize> max_size_;
    std::optional<Rgba> background_;
    bool transparent_ = false;
    WebWindowEvents& events_;
    WebViewSetup setup_;
    webview::ComPtr<webview::ICoreWebView2Controller> controller_;
    webview::ComPtr<webview::ICoreWebView2> web_view_;
    /// Cleared when the window goes: callbacks of the runtime that come later do nothing.
    std::shared_ptr<Win32WebWindow*> alive_;
    /// Present while the definition enables file drops and the thread has OLE.
    std::unique_ptr<class FileDropRegistration> drops_;
};

} // namespace quillarby::desktop::windows_host
