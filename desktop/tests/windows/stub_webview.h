/*
 * Lets a test run code written against the web-view interfaces without a browser: every browser
 * call has an answer here, so a derived class overrides just those it observes. An E_NOTIMPL
 * answer starts nothing, keeps no handler and writes no output, so the caller has to go by the
 * result alone. The controller and settings classes leave QueryInterface to the derived class,
 * which can build it on answer_for. That function hands out the object without counting, which
 * fits their constant AddRef and Release and requires the test's objects to outlive every pointer
 * to them.
 */
#pragma once
// Stand-ins of the runtime's environment, web view, controller and settings for tests: every
// method answers E_NOTIMPL. The environment keeps its reference count (the window under test
// holds it); the others do not (they live in the test). A test derives from them and overrides
// what it watches.

#include "webview/com_object.h"
#include "webview/webview_com.h"

#include <initializer_list>

namespace quillarby::desktop::webview::testing {

/// A stand-in's QueryInterface: `self` answers for each of `ids`, nothing else does.
template <typename Interface>
HRESULT answer_for(REFIID id, void** object, Interface* self, std::initializer_list<GUID> ids) {
    *object = nullptr;
    for (const GUID& known : ids) {
        // The same pointer serves every listed id. That holds because the controller versions,
        // like the settings versions, extend one another in a single line, so an older version's
        // table is the beginning of the newer one's. Ids of interfaces outside that line must not
        // be listed, since the caller would call through the wrong table.
        if (IsEqualIID(id, known)) {
            *object = self;
            return S_OK;
        }
    }
    // The output was set to null before the search, so a caller that tests the pointer instead of
    // the result also sees that the interface is absent.
    return E_NOINTERFACE;
}

// The one class here whose IUnknown methods come from a base, ComObject, which is why none are
// written below. Only the environment's own five methods are stubbed.
class StubEnvironment : public ComObject<ICoreWebView2Environment> {
public:
    // The creation fails at once and the completion handler is never invoked, so a caller learns
    // of the failure from the return value and must not wait for the callback. A test that wants a
    // controller overrides this and calls the handler itself, at once or later.
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
        return E_NOTIMPL;
    }
    // No response object is made and the output pointer stays as the caller left it. Code that
    // answers resource requests needs an override here before it can get past this step.
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
        IStream*, int, LPCWSTR, LPCWSTR, ICoreWebView2WebResourceResponse**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
    // Events whose handler type is not spelled out take a plain IUnknown pointer. It is as wide as
    // the real handler pointer, so the method keeps its place and its call layout.
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown*, EventToken*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventToken) override {
        return E_NOTIMPL;
    }
};

// Complete as it stands, unlike the controller and settings classes, so it can be used without
// deriving from it. The order of the overrides has no effect on the table, which the base
// interface fixes; override turns a differing signature into a compile error instead of a second,
// unrelated method.
class StubWebView : public ICoreWebView2 {
public:
    // Refuses every id, its own and IUnknown's included, so code that asks for a newer web-view
    // version takes its path for a runtime without it. The pointer is cleared first, as COM
    // requires on failure.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // A constant instead of a count: the test owns the object, and holders can add and release in
    // any number without effect.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    // Stays above zero, so a caller that looks at the result never takes the object for destroyed.
    // Nothing is deleted here, which makes an object on the stack or a member of the test
    // possible.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The settings pointer is not written, so the caller must not use it after this answer. An
    // override can hand out an object derived from StubSettings without adding a reference.
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        return E_NOTIMPL;
    }
    // An override that returns text has to allocate it with CoTaskMemAlloc, because callers of
    // this interface free such strings with CoTaskMemFree. A literal or a std::wstring buffer
    // would break in the caller's cleanup.
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override { return E_NOTIMPL; }
    // The handler is neither stored nor referenced, and the token is not written. A test that
    // wants to raise the event overrides this, keeps a counted reference to the handler and calls
    // its Invoke. The same applies to the other add_ methods.
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    // Fails for any token, including one that an overridden add_ method gave out. A test that
    // checks unsubscribing overrides both halves of the pair.
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(IUnknown* handler,
                                                          EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown* handler,
                                                           EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown* handler,
                                                      EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown* handler,
                                                      EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) override { return E_NOTIMPL; }
    // The completion handler is not called, so no script id ever reaches the caller. Code that
    // delays its first navigation until the script is registered needs an override that invokes
    // the handler.
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override {
        return E_NOTIMPL;
    }
    // The script is dropped and no result arrives through the handler. An override that records
    // the text has to copy it, as the pointer is the caller's and need not stay valid after the
    // call.
    HRESULT STDMETHODCALLTYPE
    ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CapturePreview(std::int32_t format, IStream* stream,
                                             IUnknown* done) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reload() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message_as_json) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override { return E_NOTIMPL; }
    // Keeping this handler in an override is the way to play the page's part: the test invokes it
    // with its own event arguments, and the code under test takes that for a message from the
    // page.
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR parameters_as_json,
                                                         IUnknown* done) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* process_id) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* can_go_back) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* can_go_forward) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR event_name,
                                                               IUnknown** receiver) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
        ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown* handler,
                                                       EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown* handler,
                                                                   EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* full_screen) override {
        return E_NOTIMPL;
    }
    // Handler and filter are separate calls: in the real runtime the event is raised only for
    // addresses that a filter matches. A test that invokes a kept handler directly bypasses that
    // matching, so it has to watch AddWebResourceRequestedFilter as well to cover the filter.
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                            WebResourceContext context) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE
    RemoveWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(IUnknown* handler,
                                                       EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventToken token) override {
        return E_NOTIMPL;
    }
};

/// Answers for its four controller interfaces (the test sets their ids).
class StubController : public ICoreWebView2Controller4 {
public:
    // The same constant answer as in StubWebView, and needed for the same reason: answer_for gives
    // out this object without adding a reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override { return E_NOTIMPL; }
    // The rectangle comes by value, so an override can store it as it is. In the real interface it
    // is in the parent window's client coordinates.
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown* handler,
                                                     EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_GotFocus(EventToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown* handler, EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_LostFocus(EventToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown* handler,
                                                        EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return E_NOTIMPL; }
    // Has no effect on the object, which stays usable until the test destroys it. An override can
    // record the call to check that the code under test closes the controller.
    HRESULT STDMETHODCALLTYPE Close() override { return E_NOTIMPL; }
    // Gives out no web view, so setup that needs one stops here. A test usually pairs an override
    // of this with an object derived from StubWebView, whose uncounted pointer can be returned
    // directly.
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(WebViewColor* color) override {
        return E_NOTIMPL;
    }
    // Belongs to the second controller version, so code reaches it only if the test's
    // QueryInterface answers for that version's id. Leaving the id out tests the path without a
    // background colour.
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(WebViewColor color) override {
        return E_NOTIMPL;
    }
    // From here to put_BoundsMode follow the eight methods of the third controller version. With
    // the second version ending at 27 they fill positions 28 to 35, which puts
    // get_AllowExternalDrop at 36 and put_AllowExternalDrop at 37, as the published table states.
    HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* detect) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL detect) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(IUnknown* handler,
                                                            EventToken* token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventToken token) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_BoundsMode(std::int32_t* mode) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_BoundsMode(std::int32_t mode) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* allow) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override { return E_NOTIMPL; }
};

/// Answers for the three settings interfaces (the test sets their ids).
class StubSettings : public ICoreWebView2Settings3 {
public:
    // Uncounted like the controller, so one settings object in the test can be handed out again
    // and again, under any of its versions.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) override { return E_NOTIMPL; }
    // Four getter and setter pairs come before this one and fill positions 3 to 10, so the getter
    // is 11 and the setter 12, the number published for put_AreDevToolsEnabled.
    HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL) override { return E_NOTIMPL; }
    // The second settings version adds only this pair, at positions 21 and 22. A returned string
    // follows the same allocation rule as get_Source.
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL*) override {
        return E_NOTIMPL;
    }
    // The last position, 24, and reachable only through the third version's id. Since the default
    // answer is a failure, a test can use it unchanged to see how the caller treats a setting that
    // the runtime refuses.
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL) override {
        return E_NOTIMPL;
    }
};

} // namespace quillarby::desktop::webview::testing
