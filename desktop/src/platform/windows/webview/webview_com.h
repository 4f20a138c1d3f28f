/*
 * Lays out the binary contract between the adapter and the web-view runtime: small value types,
 * handler and options interfaces that the runtime calls, and runtime objects that the adapter
 * calls. Control starts at the environment, whose request for a controller is answered through a
 * handler; the controller gives the web view, and the web view raises events whose argument
 * objects carry the details. The interfaces hold no state of their own, so a change here is about
 * method order, signatures and argument sizes.
 */
#pragma once
// Our own declarations of the web-view runtime's COM interfaces that the Windows adapter calls,
// written from the runtime's published interface reference. Each interface lists its methods in
// the published order, since a COM call goes through the method's slot in the table; a method we
// never call keeps its slot with opaque argument types. Handlers are the interfaces we implement.
// The interface ids are in webview_iids.h.

#include <cstdint>
#include <unknwn.h>
#include <windows.h>

namespace quillarby::desktop::webview {

/// A registration of an event handler, handed back to remove it.
struct EventToken {
    // Filled in by an add_ method and passed unchanged to the matching remove_ method of the same
    // object. The number has no meaning to the adapter, and a token from one event must not be
    // given to another.
    std::int64_t value;
};
// Tokens go by value into the remove_ methods, so a different size would change how the argument
// is passed, with no error from the compiler.
static_assert(sizeof(EventToken) == 8);

/// A colour as the runtime takes it: alpha, red, green, blue, one byte each.
struct WebViewColor {
    // Alpha comes first, unlike in a COLORREF, which starts with red. Opaque red is {255, 255, 0,
    // 0} and opaque white is 255 in all four.
    BYTE a;
    BYTE r;
    BYTE g;
    BYTE b;
};
// The colour is passed by value as four packed bytes; a wider channel type or any padding would
// shift what the runtime reads.
static_assert(sizeof(WebViewColor) == 4);

/// Which requests a web-resource filter matches; 0 is every kind.
enum class WebResourceContext : std::int32_t { all = 0 };
/// Why a focus move was asked for.
enum class MoveFocusReason : std::int32_t { programmatic = 0, next = 1, previous = 2 };
/// Which of the runtime's processes failed (the kinds the adapter tells apart; the later ones are
/// frames' and helper processes'). The browser process gone takes every web view of the
/// environment with it; the main frame's render process gone leaves the web view showing no page
/// of ours until it navigates again.
enum class ProcessFailedKind : std::int32_t {
    // The numbers are the runtime's and must not be renumbered. Other values can arrive in this
    // type without a name here, so a switch over it needs a default branch.
    browser_process_exited = 0,
    render_process_exited = 1,
    render_process_unresponsive = 2,
};

// The interfaces refer to one another, and the handlers below come before the objects they
// receive. Pointers need only these declarations, so the definitions can follow in any order that
// puts a base before its derived interface.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2Settings;

// Handlers (implemented by the adapter): one Invoke after IUnknown's three.

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    // Invoke is in slot 3, after QueryInterface, AddRef and Release. Check the result before using
    // the environment. The pointer is borrowed for the call, so a handler that keeps it must add a
    // reference, as ComPtr::retain does.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result,
                                             ICoreWebView2Environment* environment) = 0;
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    // Answers CreateCoreWebView2Controller. The controller is lent in the same way and must be
    // retained to live on; if the last reference goes, the web view goes with it.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result,
                                             ICoreWebView2Controller* controller) = 0;
};

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    // The sender and the arguments are lent for the length of the call. This event has no
    // deferral, so the message has to be read before Invoke returns.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
    // Raised for navigations that failed as well as for those that worked, so its arrival alone
    // does not mean that a page is showing; get_IsSuccess tells which.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    // The arguments offer no deferral, so a decision to cancel has to be made and set before
    // Invoke returns.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    // The answer is given through the arguments, not through the return value: put_Response is
    // called during Invoke, or later if a deferral was taken first.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
    // The id is the only handle for RemoveScriptToExecuteOnDocumentCreated. The text belongs to
    // the runtime, so copy it if the script is to be removed later.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR script_id) = 0;
};

struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
    // The script's value arrives encoded as JSON, so a text keeps its quotes: a script that yields
    // Mail gives six characters, not four. A script with no value gives null as text.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR result_as_json) = 0;
};

// Environment options (implemented by the adapter; the runtime asks it for the fourth version
// to learn the custom schemes).

struct ICoreWebView2EnvironmentOptions : IUnknown {
    // The roles are reversed in this interface: the runtime calls the getters and frees the text
    // it gets with CoTaskMemFree. An implementation must therefore allocate with CoTaskMemAlloc,
    // as new or malloc memory would be freed by the wrong allocator.
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

struct ICoreWebView2CustomSchemeRegistration : IUnknown {
    // There is no setter for the name, so an implementation has to know it from the moment it is
    // constructed.
    virtual HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* scheme_name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* treat_as_secure) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) = 0;
    // The array and its texts are separate allocations, all owned by the caller afterwards: two
    // origins mean three CoTaskMemFree calls, the texts first and the array last.
    virtual HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) = 0;
    // Here the array and the texts stay the caller's, so an implementation has to copy whatever it
    // wants to keep.
    virtual HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* has_authority) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL has_authority) = 0;
};

// Derives from IUnknown, not from ICoreWebView2EnvironmentOptions, so its table starts afresh at
// slot 3. An options object has to inherit both interfaces and answer QueryInterface for each.
struct ICoreWebView2EnvironmentOptions4 : IUnknown {
    // Three levels of pointer: the address of the caller's variable, which receives an array,
    // whose entries are interface pointers. The caller releases each entry and then frees the
    // array.
    virtual HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
        UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
        UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) = 0;
};

// Runtime objects (called by the adapter).

struct ICoreWebView2Environment : IUnknown {
    // Works asynchronously: the returned HRESULT says only whether the request was accepted, and
    // the controller or a later error comes to the handler. The parent window has to exist until
    // then.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // Only builds a response; nothing is sent until it is passed to put_Response. The headers go
    // in as one text with a line for each, and the new object comes back as a reference that the
    // caller releases.
    virtual HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase,
                              LPCWSTR headers, ICoreWebView2WebResourceResponse** response) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) = 0;
    // Where a handler is typed IUnknown, the slot is right because every interface pointer has the
    // same size, but the compiler cannot catch a wrong handler. Declare the event's own handler
    // interface before calling such a method.
    virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown* handler,
                                                                     EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventToken token) = 0;
};

struct ICoreWebView2Controller : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    // RECT holds edges, not a width and height, in the parent's client coordinates. A view of 800
    // by 600 placed at (10, 20) is {10, 20, 810, 620}.
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown* handler,
                                                            EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventToken token) = 0;
    // Sets both values in one step, which avoids a layout with the new size and the old zoom in
    // between.
    virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown* handler,
                                                             EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown* handler,
                                                                EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) = 0;
    // A child window gets no message when its top-level parent moves, so the host passes the news
    // on from its own move handling.
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    // Shuts the web view down; calls on it fail afterwards, even while references are still held.
    // Releasing a pointer is no substitute when other references remain.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // The web view comes back as a counted reference, which ComPtr::put can receive and later
    // release.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) = 0;
};

// Derived interfaces go on where the base table ends. IUnknown's 3 methods and the controller's 23
// fill slots 0 to 25, so the two here are 26 and 27. A method added to the base would shift them
// and everything below.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
    virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(WebViewColor* color) = 0;
    // The runtime takes an alpha of 0 or 255 and refuses values between them.
    virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(WebViewColor color) = 0;
};

struct ICoreWebView2Controller3 : ICoreWebView2Controller2 {
    // A scale of 1.0 stands for 96 DPI, so a monitor at 144 DPI has 1.5. While scale detection is
    // on, the runtime adjusts this itself; a host that sets its own scale turns detection off.
    virtual HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* detect) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL detect) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(IUnknown* handler,
                                                                    EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventToken token) = 0;
    // The runtime's enumeration is passed as a plain 32-bit integer, which has the same size and
    // keeps the slot correct.
    virtual HRESULT STDMETHODCALLTYPE get_BoundsMode(std::int32_t* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BoundsMode(std::int32_t mode) = 0;
};

struct ICoreWebView2Controller4 : ICoreWebView2Controller3 {
    // These are slots 36 and 37, after the eight of ICoreWebView2Controller3. An older runtime
    // lacks them, so get this interface through QueryInterface and check for null; never cast a
    // base pointer to it.
    virtual HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) = 0;
};

struct ICoreWebView2 : IUnknown {
    // Hands out a counted reference. apply_web_view_settings receives it through ComPtr::put,
    // which releases it at the end.
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    // Returns once the navigation is under way; whether the page loaded is known only from
    // NavigationCompleted. Add the handlers first, or early events are missed.
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(IUnknown* handler,
                                                                  EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown* handler,
                                                                   EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown* handler,
                                                              EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown* handler,
                                                              EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken token) = 0;
    // Applies to documents created after the registration, not to the one already showing. Wait
    // for the completion handler before navigating if the first page needs the script.
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
    // Runs in the current document and returns at once; the value reaches the handler later, so
    // the call must not be followed by code that expects the script's effect.
    virtual HRESULT STDMETHODCALLTYPE
    ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) = 0;
    virtual HRESULT STDMETHODCALLTYPE CapturePreview(std::int32_t format, IStream* stream,
                                                     IUnknown* done) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    // The text has to be valid JSON: to send the word hi as a string it must include the quotes.
    // PostWebMessageAsString takes the bare word instead, and the page receives a string.
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message_as_json) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR method,
                                                                 LPCWSTR parameters_as_json,
                                                                 IUnknown* done) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* process_id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* can_go_back) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* can_go_forward) = 0;
    virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR event_name,
                                                                       IUnknown** receiver) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
        ICoreWebView2NewWindowRequestedEventHandler* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown* handler,
                                                               EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown* handler,
                                                                           EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* full_screen) = 0;
    // The event is raised only for requests that match a filter, so a handler without
    // AddWebResourceRequestedFilter is never called.
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri,
                                                                    WebResourceContext context) = 0;
    // Takes the same address pattern and context that were given when the filter was added; they
    // identify it, as filters have no token.
    virtual HRESULT STDMETHODCALLTYPE
    RemoveWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(IUnknown* handler,
                                                               EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventToken token) = 0;
};

/// What a web view lets its pages and the user do; each property starts on.
struct ICoreWebView2Settings : IUnknown {
    // BOOL is a four-byte integer, not a C++ bool. A getter writes all four bytes, so give it the
    // address of a BOOL and compare the result with FALSE.
    virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) = 0;
};

// Has to stand between the first and third versions even if nobody asks for it: 3 + 18 slots come
// before it, its own two are 21 and 22, and ICoreWebView2Settings3 starts at 23.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
    virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* user_agent) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR user_agent) = 0;
};

/// Browser keys: reload (F5, Ctrl+R), find, print, zoom, developer tools, back and forward.
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
    virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) = 0;
};

struct ICoreWebView2WebResourceRequest : IUnknown {
    // The text is allocated for the caller, who frees it with CoTaskMemFree; the same holds for
    // the other LPWSTR outputs of the runtime's objects.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
    // An opaque output is still a counted reference: whoever calls this has to release it, even
    // though IUnknown gives no access to the headers.
    virtual HRESULT STDMETHODCALLTYPE get_Headers(IUnknown** headers) = 0;
};

struct ICoreWebView2WebResourceResponse : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Headers(IUnknown** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* status_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StatusCode(int status_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason_phrase) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason_phrase) = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    // The request comes back as a reference of the caller's own, to be released after reading it.
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
    // Taking a deferral lets the answer come after Invoke has returned. Its completing method is
    // not part of IUnknown, so the deferral's interface has to be declared before this can be
    // used.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(IUnknown** deferral) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResourceContext(WebResourceContext* context) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    /// The address of the document that posted the message.
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
    // Works for a message of any kind and returns it encoded: a posted text hi comes back with its
    // quotes, four characters in all.
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* message_as_json) = 0;
    /// Fails (E_INVALIDARG) for a message that is not a text.
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user_initiated) = 0;
    // A redirect raises the starting event again with the same navigation id, so a handler that
    // checks addresses sees the new target too.
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigation_id) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    // The given web view must not have been navigated yet, since the runtime loads the requested
    // page into it.
    virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* new_window) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** new_window) = 0;
    // TRUE without a new window keeps the runtime from opening a window of its own, which leaves
    // the handler free to deal with the address.
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user_initiated) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(IUnknown** deferral) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(IUnknown** features) = 0;
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;
};

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;
    // Has a use only when get_IsSuccess gives FALSE, as the reason for the failure.
    virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(std::int32_t* status) = 0;
    // Matches the id from the starting event, so a late completion of an earlier navigation can be
    // told from the current one.
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigation_id) = 0;
};

// A COM interface pointer is one pointer to its table; our declarations add no data.
static_assert(sizeof(ICoreWebView2) == sizeof(void*));
// Single inheritance keeps one table pointer however deep the chain is. A data member or a second
// base would make these checks fail; a wrong method order would not, so that has to be compared by
// hand.
static_assert(sizeof(ICoreWebView2Controller2) == sizeof(void*));
static_assert(sizeof(ICoreWebView2Controller4) == sizeof(void*));
static_assert(sizeof(ICoreWebView2NavigationStartingEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2NewWindowRequestedEventArgs) == sizeof(void*));
static_assert(sizeof(ICoreWebView2Environment) == sizeof(void*));
static_assert(sizeof(ICoreWebView2Settings3) == sizeof(void*));
static_assert(sizeof(ICoreWebView2EnvironmentOptions4) == sizeof(void*));
static_assert(sizeof(ICoreWebView2WebMessageReceivedEventHandler) == sizeof(void*));
static_assert(sizeof(RECT) == 16, "bounds go by value as four 32-bit edges");

} // namespace quillarby::desktop::webview
