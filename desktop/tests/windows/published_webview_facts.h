/*
 * Holds two constant tables for checking hand-written interface declarations against known values:
 * one gives the id of each interface, the other the table position of selected methods. The rows
 * are joined by interface name, and every interface with a method row also has an id row. The data
 * is plain text and integers and includes none of our declarations, so a mistake there cannot
 * carry over into the values it is compared with. An id and a position guard different things: a
 * wrong id makes QueryInterface miss the interface, while a wrong position calls another method of
 * the right one.
 */
#pragma once
// The web-view runtime's interface ids and method positions as its published reference states
// them, written down apart from our declarations: the slot is the method's place in the
// interface's table, counting IUnknown's QueryInterface, AddRef and Release as 0, 1 and 2.

#include <array>
#include <string_view>

namespace quillarby::desktop::webview::published {

// One row of the id table. Both fields are views of string literals, which live as long as the
// program, so a row owns nothing and can be copied freely. A row built from a temporary string
// would be left dangling.
struct InterfaceId {
    // The exact, case-sensitive spelling of the interface, version digit included:
    // "ICoreWebView2Controller" and "ICoreWebView2Controller2" are separate rows with unrelated
    // ids, so a lookup has to compare the whole name and not a prefix.
    std::string_view interface_name;
    // Lower-case hexadecimal in groups of 8-4-4-4-12 digits, without braces. StringFromGUID2
    // writes upper-case digits inside braces, so its text has to be brought to this form before
    // the two can be compared as strings.
    std::string_view iid;
};

// One row of the position table. The rows are a selection and leave gaps: ICoreWebView2Environment
// has 3 and 4 only, and the ids of ICoreWebView2Controller3 and ICoreWebView2Settings2 have no
// method row at all. A missing method therefore says nothing about whether the interface has it.
struct MethodSlot {
    // The interface that introduces the method, even when a later version inherits it.
    // put_DefaultBackgroundColor stands under ICoreWebView2Controller2, although it keeps position
    // 27 in ICoreWebView2Controller4 as well.
    std::string_view interface_name;
    // The method's name in the binary interface. A property's reader and writer are two methods
    // with a position each, so the get_ or put_ prefix is part of the name; put_IsVisible is 4
    // because get_IsVisible takes 3.
    std::string_view method;
    // Counted from the start of the whole table, inherited methods included, so no row is below 3.
    // ICoreWebView2Controller ends with get_CoreWebView2 at 25; its successor continues with a
    // getter at 26 and put_DefaultBackgroundColor at 27. ICoreWebView2EnvironmentOptions4 starts
    // again at 3 because it extends IUnknown directly. With 8-byte pointers, position 25 is byte
    // offset 200. A method left out of a declaration moves all later ones down by one, so a row
    // near the end, such as 60 for ICoreWebView2, also checks everything before it.
    int slot;
};

// The array's length is deduced from the rows, so a new row needs no count changed. Deduction
// works only because each row names its type; bare braces would not compile. Being inline, the
// table is one object however many sources include it, and being constexpr, it can also be used in
// compile-time checks.
inline constexpr std::array kInterfaceIds{
    InterfaceId{"ICoreWebView2Environment", "b96d755e-0319-4e92-a296-23436f46a1fc"},
    InterfaceId{"ICoreWebView2EnvironmentOptions", "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5"},
    InterfaceId{"ICoreWebView2EnvironmentOptions4", "ac52d13f-0d38-475a-9dca-876580d6793e"},
    InterfaceId{"ICoreWebView2CustomSchemeRegistration", "d60ac92c-37a6-4b26-a39e-95cfe59047bb"},
    InterfaceId{"ICoreWebView2Controller", "4d00c0d1-9434-4eb6-8078-8697a560334f"},
    InterfaceId{"ICoreWebView2Controller2", "c979903e-d4ca-4228-92eb-47ee3fa96eab"},
    InterfaceId{"ICoreWebView2Controller3", "f9614724-5d2b-41dc-aef7-73d62b51543b"},
    InterfaceId{"ICoreWebView2Controller4", "97d418d5-a426-4e49-a151-e1a10f327d9e"},
    InterfaceId{"ICoreWebView2NavigationStartingEventArgs", "5b495469-e119-438a-9b18-7604f25f2e49"},
    InterfaceId{"ICoreWebView2NewWindowRequestedEventArgs", "34acb11c-fc37-4418-9132-f9c21d1eafb9"},
    InterfaceId{"ICoreWebView2NavigationStartingEventHandler",
                "9adbe429-f36d-432b-9ddc-f8881fbd76e3"},
    InterfaceId{"ICoreWebView2NewWindowRequestedEventHandler",
                "d4c185fe-c81c-4989-97af-2d3fa7ab5651"},
    InterfaceId{"ICoreWebView2", "76eceacb-0462-4d94-ac83-423a6793775e"},
    InterfaceId{"ICoreWebView2Settings", "e562e4f0-d7fa-43ac-8d71-c05150499f00"},
    InterfaceId{"ICoreWebView2Settings2", "ee9a0f68-f46c-4e32-ac23-ef8cac224d2a"},
    InterfaceId{"ICoreWebView2Settings3", "fdb5ab74-af33-4854-84f0-0a631deb5eba"},
    InterfaceId{"ICoreWebView2WebResourceRequest", "97055cd4-512c-4264-8b5f-e3f446cea6a5"},
    InterfaceId{"ICoreWebView2WebResourceResponse", "aafcc94f-fa27-48fd-97df-830ef75aaec9"},
    InterfaceId{"ICoreWebView2WebResourceRequestedEventArgs",
                "453e667f-12c7-49d4-be6d-ddbe7956f57a"},
    InterfaceId{"ICoreWebView2WebMessageReceivedEventArgs", "0f99a40c-e962-4207-9e92-e3d542eff849"},
    InterfaceId{"ICoreWebView2NavigationCompletedEventArgs",
                "30d68b7d-20d9-4752-a9ca-ec8448fbb5c1"},
    InterfaceId{"ICoreWebView2ProcessFailedEventArgs", "8155a9a4-1474-4a86-8cae-151b0fa6b8ca"},
    InterfaceId{"ICoreWebView2ProcessFailedEventHandler", "79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1"},
    InterfaceId{"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler",
                "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d"},
    InterfaceId{"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler",
                "6c4819f3-c9b7-4260-8127-c9f5bde7f68c"},
    InterfaceId{"ICoreWebView2WebMessageReceivedEventHandler",
                "57213f19-00e6-49fa-8e07-898ea01ecbd2"},
    InterfaceId{"ICoreWebView2NavigationCompletedEventHandler",
                "d33a35bf-1c49-4f98-93ab-006e0533fe1c"},
    InterfaceId{"ICoreWebView2WebResourceRequestedEventHandler",
                "ab00b74c-15f1-4646-80e8-e76341d25d71"},
    InterfaceId{"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler",
                "b99369f3-9b11-47b5-bc6f-8e7895fcea17"},
    InterfaceId{"ICoreWebView2ExecuteScriptCompletedHandler",
                "49511172-cc67-4bca-9923-137112f4c4cc"},
};

// The methods the adapter calls or implements.
inline constexpr std::array kMethodSlots{
    MethodSlot{"ICoreWebView2Environment", "CreateCoreWebView2Controller", 3},
    MethodSlot{"ICoreWebView2Environment", "CreateWebResourceResponse", 4},
    MethodSlot{"ICoreWebView2EnvironmentOptions", "get_AdditionalBrowserArguments", 3},
    MethodSlot{"ICoreWebView2EnvironmentOptions", "put_AllowSingleSignOnUsingOSPrimaryAccount", 10},
    MethodSlot{"ICoreWebView2EnvironmentOptions4", "GetCustomSchemeRegistrations", 3},
    MethodSlot{"ICoreWebView2EnvironmentOptions4", "SetCustomSchemeRegistrations", 4},
    MethodSlot{"ICoreWebView2CustomSchemeRegistration", "get_SchemeName", 3},
    MethodSlot{"ICoreWebView2CustomSchemeRegistration", "get_TreatAsSecure", 4},
    MethodSlot{"ICoreWebView2CustomSchemeRegistration", "GetAllowedOrigins", 6},
    MethodSlot{"ICoreWebView2CustomSchemeRegistration", "SetAllowedOrigins", 7},
    MethodSlot{"ICoreWebView2CustomSchemeRegistration", "get_HasAuthorityComponent", 8},
    MethodSlot{"ICoreWebView2CustomSchemeRegistration", "put_HasAuthorityComponent", 9},
    MethodSlot{"ICoreWebView2Controller", "put_IsVisible", 4},
    MethodSlot{"ICoreWebView2Controller", "put_Bounds", 6},
    MethodSlot{"ICoreWebView2Controller", "MoveFocus", 12},
    MethodSlot{"ICoreWebView2Controller", "add_LostFocus", 17},
    MethodSlot{"ICoreWebView2Controller", "NotifyParentWindowPositionChanged", 23},
    MethodSlot{"ICoreWebView2Controller", "Close", 24},
    MethodSlot{"ICoreWebView2Controller", "get_CoreWebView2", 25},
    MethodSlot{"ICoreWebView2Controller2", "put_DefaultBackgroundColor", 27},
    MethodSlot{"ICoreWebView2", "get_Settings", 3},
    MethodSlot{"ICoreWebView2", "get_Source", 4},
    MethodSlot{"ICoreWebView2", "Navigate", 5},
    MethodSlot{"ICoreWebView2", "add_NavigationStarting", 7},
    MethodSlot{"ICoreWebView2", "add_NewWindowRequested", 44},
    MethodSlot{"ICoreWebView2Controller4", "put_AllowExternalDrop", 37},
    MethodSlot{"ICoreWebView2NavigationStartingEventArgs", "get_Uri", 3},
    MethodSlot{"ICoreWebView2NavigationStartingEventArgs", "put_Cancel", 8},
    MethodSlot{"ICoreWebView2NewWindowRequestedEventArgs", "put_Handled", 6},
    MethodSlot{"ICoreWebView2NavigationStartingEventHandler", "Invoke", 3},
    MethodSlot{"ICoreWebView2NewWindowRequestedEventHandler", "Invoke", 3},
    MethodSlot{"ICoreWebView2", "add_NavigationCompleted", 15},
    MethodSlot{"ICoreWebView2", "add_ProcessFailed", 25},
    MethodSlot{"ICoreWebView2", "AddScriptToExecuteOnDocumentCreated", 27},
    MethodSlot{"ICoreWebView2", "ExecuteScript", 29},
    MethodSlot{"ICoreWebView2", "PostWebMessageAsJson", 32},
    MethodSlot{"ICoreWebView2", "PostWebMessageAsString", 33},
    MethodSlot{"ICoreWebView2", "add_WebMessageReceived", 34},
    MethodSlot{"ICoreWebView2", "remove_WebMessageReceived", 35},
    MethodSlot{"ICoreWebView2", "add_WebResourceRequested", 55},
    MethodSlot{"ICoreWebView2", "AddWebResourceRequestedFilter", 57},
    MethodSlot{"ICoreWebView2", "remove_WindowCloseRequested", 60},
    MethodSlot{"ICoreWebView2Settings", "put_AreDevToolsEnabled", 12},
    MethodSlot{"ICoreWebView2Settings", "put_AreDefaultContextMenusEnabled", 14},
    MethodSlot{"ICoreWebView2Settings", "put_IsZoomControlEnabled", 18},
    MethodSlot{"ICoreWebView2Settings3", "put_AreBrowserAcceleratorKeysEnabled", 24},
    MethodSlot{"ICoreWebView2WebResourceRequest", "get_Uri", 3},
    MethodSlot{"ICoreWebView2WebResourceRequest", "get_Method", 5},
    MethodSlot{"ICoreWebView2WebResourceResponse", "get_Headers", 5},
    MethodSlot{"ICoreWebView2WebResourceRequestedEventArgs", "get_Request", 3},
    MethodSlot{"ICoreWebView2WebResourceRequestedEventArgs", "put_Response", 5},
    MethodSlot{"ICoreWebView2WebMessageReceivedEventArgs", "get_Source", 3},
    MethodSlot{"ICoreWebView2WebMessageReceivedEventArgs", "get_WebMessageAsJson", 4},
    MethodSlot{"ICoreWebView2WebMessageReceivedEventArgs", "TryGetWebMessageAsString", 5},
    MethodSlot{"ICoreWebView2NavigationCompletedEventArgs", "get_IsSuccess", 3},
    MethodSlot{"ICoreWebView2ProcessFailedEventArgs", "get_ProcessFailedKind", 3},
    MethodSlot{"ICoreWebView2ProcessFailedEventHandler", "Invoke", 3},
    MethodSlot{"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler", "Invoke", 3},
    MethodSlot{"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler", "Invoke", 3},
    MethodSlot{"ICoreWebView2WebMessageReceivedEventHandler", "Invoke", 3},
    MethodSlot{"ICoreWebView2NavigationCompletedEventHandler", "Invoke", 3},
    MethodSlot{"ICoreWebView2WebResourceRequestedEventHandler", "Invoke", 3},
    MethodSlot{"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler", "Invoke", 3},
    MethodSlot{"ICoreWebView2ExecuteScriptCompletedHandler", "Invoke", 3},
};

} // namespace quillarby::desktop::webview::published
