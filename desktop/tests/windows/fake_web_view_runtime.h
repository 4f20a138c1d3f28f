#pragma once
// Stand-ins of the web-view runtime's objects as a window's web view meets them (the environment
// that makes the controller, the controller, the web view with its settings, and the arguments
// of its events), the window's events as the host would receive them, and a fixture with the
// main window made from its definition over them.

#include "app_context.h"
#include "assets/asset_protocol.h"
#include "assets/asset_provider.h"
#include "assets/embedded_assets.h"
#include "stub_webview.h"
#include "webview/com_object.h"
#include "win32_web_window.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::desktop::windows_host::web_view_testing {

using namespace webview;

inline LPWSTR task_text(const std::wstring& text) {
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

/// The web view's settings; the browser-keys interface is there unless `old_runtime`.
class FakeSettings final : public testing::StubSettings {
public:
    bool old_runtime = false;
    HRESULT refuse_context_menu = S_OK;
    std::optional<BOOL> dev_tools;
    std::optional<BOOL> context_menus;
    std::optional<BOOL> zoom_control;
    std::optional<BOOL> browser_keys;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (old_runtime) {
            return testing::answer_for(
                id, object, static_cast<ICoreWebView2Settings3*>(this),
                {IID_IUnknown, iid_of<ICoreWebView2Settings>, iid_of<ICoreWebView2Settings2>});
        }
        return testing::answer_for(id, object, static_cast<ICoreWebView2Settings3*>(this),
                                   {IID_IUnknown, iid_of<ICoreWebView2Settings>,
                                    iid_of<ICoreWebView2Settings2>,
                                    iid_of<ICoreWebView2Settings3>});
    }
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override {
        dev_tools = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override {
        if (FAILED(refuse_context_menu)) {
            return refuse_context_menu;
        }
        context_menus = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override {
        zoom_control = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) override {
        browser_keys = value;
        return S_OK;
    }
};

class FakeWebView final : public testing::StubWebView {
public:
    FakeSettings settings;
    std::wstring source;
    std::vector<std::wstring> document_scripts;
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> script_added;
    std::vector<std::wstring> navigations;
    std::vector<std::wstring> executed;
    std::vector<std::wstring> posted_json;
    std::vector<std::wstring> filters;
    ComPtr<ICoreWebView2WebMessageReceivedEventHandler> on_message;
    ComPtr<ICoreWebView2NavigationStartingEventHandler> on_starting;
    ComPtr<ICoreWebView2NavigationCompletedEventHandler> on_completed;
    ComPtr<ICoreWebView2NewWindowRequestedEventHandler> on_new_window;
    ComPtr<ICoreWebView2WebResourceRequestedEventHandler> on_resource;
    ComPtr<ICoreWebView2ProcessFailedEventHandler> on_process_failed;

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** value) override {
        // A page may already be loading when the settings are applied: note how many navigations
        // came before.
        navigations_before_settings = navigations.size();
        *value = &settings;
        return S_OK;
    }
    std::optional<std::size_t> navigations_before_settings;
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
        *uri = task_text(source);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        navigations.emplace_back(uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
        document_scripts.emplace_back(script);
        script_added =
            ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::retain(done);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                            ICoreWebView2ExecuteScriptCompletedHandler*) override {
        executed.emplace_back(script);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
        posted_json.emplace_back(json);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                            WebResourceContext) override {
        filters.emplace_back(uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken*) override {
        return keep(on_message, handler);
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventToken*) override {
        return keep(on_starting, handler);
    }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventToken*) override {
        return keep(on_completed, handler);
    }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
        ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken*) override {
        return keep(on_new_window, handler);
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken*) override {
        return keep(on_resource, handler);
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                EventToken*) override {
        return keep(on_process_failed, handler);
    }

private:
    template <typename Handler> static HRESULT keep(ComPtr<Handler>& slot, Handler* handler) {
        slot = ComPtr<Handler>::retain(handler);
        return S_OK;
    }
};

class FakeController final : public testing::StubController {
public:
    explicit FakeController(FakeWebView& view) : view_(view) {}
    std::vector<RECT> bounds;
    bool visible = false;
    bool closed = false;
    std::optional<WebViewColor> background;
    std::optional<BOOL> external_drop;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        return testing::answer_for(
            id, object, static_cast<ICoreWebView2Controller4*>(this),
            {IID_IUnknown, iid_of<ICoreWebView2Controller>, iid_of<ICoreWebView2Controller2>,
             iid_of<ICoreWebView2Controller3>, iid_of<ICoreWebView2Controller4>});
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
        visible = value != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
        bounds.push_back(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override {
        closed = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override {
        *web_view = &view_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(WebViewColor colour) override {
        background = colour;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override {
        external_drop = allow;
        return S_OK;
    }

private:
    FakeWebView& view_;
};

class FakeEnvironment final : public testing::StubEnvironment {
public:
    HWND parent = nullptr;
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> done;
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND window, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        parent = window;
        done = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::retain(handler);
        return S_OK;
    }
};

class FakeMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    FakeMessageArgs(std::wstring source, std::wstring text)
        : source_(std::move(source)), text_(std::move(text)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
        *source = task_text(source_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
        *text = task_text(text_);
        return S_OK;
    }

private:
    std::wstring source_;
    std::wstring text_;
};

class FakeStartingArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
public:
    explicit FakeStartingArgs(std::wstring uri) : uri_(std::move(uri)) {}
    std::optional<BOOL> cancelled;
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = task_text(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        cancelled = cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64*) override { return E_NOTIMPL; }

private:
    std::wstring uri_;
};

class FakeNewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    std::optional<BOOL> handled;
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeferral(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(IUnknown**) override { return E_NOTIMPL; }
};

class FakeCompletedArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
public:
    explicit FakeCompletedArgs(BOOL success) : success_(success) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
        *success = success_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64*) override { return E_NOTIMPL; }

private:
    BOOL success_;
};

class FakeProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
public:
    explicit FakeProcessFailedArgs(ProcessFailedKind kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) override {
        *kind = kind_;
        return S_OK;
    }

private:
    ProcessFailedKind kind_;
};

class RecordingEvents final : public WebWindowEvents {
public:
    std::vector<std::string> loaded;
    std::vector<std::pair<std::string, WebMessageSender>> messages;
    std::vector<std::string> failures;
    std::vector<std::string> lost;
    std::vector<FileDropEvent> drops;
    bool on_close_requested(Win32WebWindow&) override { return false; }
    void on_destroyed(Win32WebWindow&) override {}
    void on_focus_lost(Win32WebWindow&) override {}
    void on_page_loaded(Win32WebWindow&, std::string_view uri) override {
        loaded.emplace_back(uri);
    }
    void on_web_message(Win32WebWindow&, std::string_view text,
                        const WebMessageSender& sender) override {
        messages.emplace_back(std::string(text), sender);
    }
    void on_file_drop(Win32WebWindow&, const FileDropEvent& event) override {
        drops.push_back(event);
    }
    void on_web_view_failed(Win32WebWindow&, const std::string& error) override {
        failures.push_back(error);
    }
    void on_web_view_lost(Win32WebWindow&, const std::string& error) override {
        lost.push_back(error);
    }
};

class WebViewWiring : public ::testing::Test {
protected:
    void SetUp() override {
        const AppContext context =
            build_app_context(std::make_shared<const AssetProvider>(embedded_asset_table()));
        definition = *context.config.window("main");
        auto made =
            Win32WebWindow::create(definition, events, WebViewSetup{environment_ref(), &protocol});
        ASSERT_TRUE(made.has_value()) << made.error();
        window = std::move(*made);
    }
    ComPtr<ICoreWebView2Environment> environment_ref() {
        return ComPtr<ICoreWebView2Environment>::retain(environment.get());
    }
    /// The runtime hands the window its controller.
    void complete_controller() {
        ASSERT_TRUE(environment->done);
        ASSERT_EQ(environment->done->Invoke(S_OK, &controller), S_OK);
    }

    ComPtr<FakeEnvironment> environment = ComPtr<FakeEnvironment>::adopt(new FakeEnvironment);
    FakeWebView view;
    FakeController controller{view};
    AssetProvider provider{embedded_asset_table()};
    AssetProtocol protocol{provider, "default-src 'self'"};
    RecordingEvents events;
    WindowDefinition definition;
    std::unique_ptr<Win32WebWindow> window;
};

} // namespace quillarby::desktop::windows_host::web_view_testing
