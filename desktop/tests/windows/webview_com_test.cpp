// Checks our web-view COM declarations against the published facts written down apart from them
// (published_webview_facts.h): every interface id, and the table slot of every method we call.

#include "published_webview_facts.h"
#include "webview_iids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace quillarby::desktop::webview {
namespace {

// Compares two descriptions of the same COM interfaces: tables built here from the C++
// declarations, and the published facts. The ids are turned into lower-case text by iid_text, and
// the slots are read out of member pointers by table_slot; the first two tests then match the
// entries by name, after checking that the tables are equally long. The last test backs the method
// itself, by calling a handler through its raw table at the slot that table_slot gave. A wrong id
// or slot would still compile, and would show only as a refused query or a call to the wrong
// method.
std::string iid_text(const GUID& id) {
    // Room for 32 hexadecimal digits, 4 hyphens and the terminating null.
    char text[37];
    // The first two bytes of Data4 form the fourth group and the other six the last one. The cast
    // makes Data1 match the `l` in its format.
    std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0],
                  id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return text;
}

// A pointer to a virtual member function holds 1 + the method's byte offset in the table (the
// Itanium C++ ABI, which mingw-w64's GCC follows).
template <typename Method> int table_slot(Method method) {
    // The pointer is two words: the function's address or table offset, and the adjustment of
    // `this`. The copy below relies on that size, so a compiler with another layout stops here.
    static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    // Copied as bytes, since the language offers no conversion from a member pointer to integers.
    std::memcpy(words, &method, sizeof words);
    // An even first word is the address of a function that is not virtual. An adjustment other
    // than 0 means that the method belongs to a base which does not lie at the start of the
    // object, so its offset counts in another table.
    if ((words[0] & 1) == 0 || words[1] != 0) {
        return -1; // not a virtual method of the interface's primary table
    }
    // With 8-byte pointers the fourth method lies at byte 24, so its word is 25 and (25 - 1) / 8
    // gives slot 3. The size is cast to keep the division signed.
    return static_cast<int>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// The name is the key for the lookup in the published table. It views a string literal made by the
// macro, so it stays valid for the whole run.
struct DeclaredId {
    std::string_view interface_name;
    GUID iid;
};

// Takes the name and the id from one token, so a row cannot pair one interface's name with
// another's id.
#define DECLARED_ID(Interface)                                                                     \
    DeclaredId {                                                                                   \
#Interface, iid_of < Interface>                                                            \
    }

// The order of the rows is free, since they are found by name, but their number is compared with
// the published table: an interface added here needs its published fact too.
const DeclaredId kDeclaredIds[] = {
    DECLARED_ID(ICoreWebView2Environment),
    DECLARED_ID(ICoreWebView2EnvironmentOptions),
    DECLARED_ID(ICoreWebView2EnvironmentOptions4),
    DECLARED_ID(ICoreWebView2CustomSchemeRegistration),
    DECLARED_ID(ICoreWebView2Controller),
    DECLARED_ID(ICoreWebView2Controller2),
    DECLARED_ID(ICoreWebView2Controller3),
    DECLARED_ID(ICoreWebView2Controller4),
    DECLARED_ID(ICoreWebView2NavigationStartingEventArgs),
    DECLARED_ID(ICoreWebView2NewWindowRequestedEventArgs),
    DECLARED_ID(ICoreWebView2NavigationStartingEventHandler),
    DECLARED_ID(ICoreWebView2NewWindowRequestedEventHandler),
    DECLARED_ID(ICoreWebView2),
    DECLARED_ID(ICoreWebView2Settings),
    DECLARED_ID(ICoreWebView2Settings2),
    DECLARED_ID(ICoreWebView2Settings3),
    DECLARED_ID(ICoreWebView2WebResourceRequest),
    DECLARED_ID(ICoreWebView2WebResourceResponse),
    DECLARED_ID(ICoreWebView2WebResourceRequestedEventArgs),
    DECLARED_ID(ICoreWebView2WebMessageReceivedEventArgs),
    DECLARED_ID(ICoreWebView2NavigationCompletedEventArgs),
    DECLARED_ID(ICoreWebView2ProcessFailedEventArgs),
    DECLARED_ID(ICoreWebView2ProcessFailedEventHandler),
    DECLARED_ID(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler),
    DECLARED_ID(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler),
    DECLARED_ID(ICoreWebView2WebMessageReceivedEventHandler),
    DECLARED_ID(ICoreWebView2NavigationCompletedEventHandler),
    DECLARED_ID(ICoreWebView2WebResourceRequestedEventHandler),
    DECLARED_ID(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler),
    DECLARED_ID(ICoreWebView2ExecuteScriptCompletedHandler),
};

// Interface and method together are the key, because names such as Invoke and get_Uri occur in
// several interfaces.
struct DeclaredSlot {
    std::string_view interface_name;
    std::string_view method;
    int slot;
};

// Text and member pointer come from the same arguments, so a misspelt method does not compile. An
// overloaded name would not work here, as its address would be ambiguous.
#define DECLARED_SLOT(Interface, Method)                                                           \
    DeclaredSlot {                                                                                 \
#Interface, #Method, table_slot(&Interface::Method)                                        \
    }

// A slot counts the entries before it, the three of IUnknown included. A method missing from or
// added to the front of an interface therefore shifts the later ones, and a row for a late method
// also guards the number of those declared ahead of it. A virtual destructor would do the same, as
// it takes two entries under this ABI.
const DeclaredSlot kDeclaredSlots[] = {
    DECLARED_SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller),
    DECLARED_SLOT(ICoreWebView2Environment, CreateWebResourceResponse),
    DECLARED_SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments),
    DECLARED_SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount),
    DECLARED_SLOT(ICoreWebView2EnvironmentOptions4, GetCustomSchemeRegistrations),
    DECLARED_SLOT(ICoreWebView2EnvironmentOptions4, SetCustomSchemeRegistrations),
    DECLARED_SLOT(ICoreWebView2CustomSchemeRegistration, get_SchemeName),
    DECLARED_SLOT(ICoreWebView2CustomSchemeRegistration, get_TreatAsSecure),
    DECLARED_SLOT(ICoreWebView2CustomSchemeRegistration, GetAllowedOrigins),
    DECLARED_SLOT(ICoreWebView2CustomSchemeRegistration, SetAllowedOrigins),
    DECLARED_SLOT(ICoreWebView2CustomSchemeRegistration, get_HasAuthorityComponent),
    DECLARED_SLOT(ICoreWebView2CustomSchemeRegistration, put_HasAuthorityComponent),
    DECLARED_SLOT(ICoreWebView2Controller, put_IsVisible),
    DECLARED_SLOT(ICoreWebView2Controller, put_Bounds),
    DECLARED_SLOT(ICoreWebView2Controller, MoveFocus),
    DECLARED_SLOT(ICoreWebView2Controller, add_LostFocus),
    DECLARED_SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged),
    DECLARED_SLOT(ICoreWebView2Controller, Close),
    DECLARED_SLOT(ICoreWebView2Controller, get_CoreWebView2),
    DECLARED_SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor),
    DECLARED_SLOT(ICoreWebView2, get_Settings),
    DECLARED_SLOT(ICoreWebView2, get_Source),
    DECLARED_SLOT(ICoreWebView2, Navigate),
    DECLARED_SLOT(ICoreWebView2, add_NavigationStarting),
    DECLARED_SLOT(ICoreWebView2, add_NewWindowRequested),
    DECLARED_SLOT(ICoreWebView2Controller4, put_AllowExternalDrop),
    DECLARED_SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri),
    DECLARED_SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel),
    DECLARED_SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled),
    DECLARED_SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke),
    DECLARED_SLOT(ICoreWebView2NewWindowRequestedEventHandler, Invoke),
    DECLARED_SLOT(ICoreWebView2, add_NavigationCompleted),
    DECLARED_SLOT(ICoreWebView2, add_ProcessFailed),
    DECLARED_SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated),
    DECLARED_SLOT(ICoreWebView2, ExecuteScript),
    DECLARED_SLOT(ICoreWebView2, PostWebMessageAsJson),
    DECLARED_SLOT(ICoreWebView2, PostWebMessageAsString),
    DECLARED_SLOT(ICoreWebView2, add_WebMessageReceived),
    DECLARED_SLOT(ICoreWebView2, remove_WebMessageReceived),
    DECLARED_SLOT(ICoreWebView2, add_WebResourceRequested),
    DECLARED_SLOT(ICoreWebView2, AddWebResourceRequestedFilter),
    DECLARED_SLOT(ICoreWebView2, remove_WindowCloseRequested),
    DECLARED_SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled),
    DECLARED_SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled),
    DECLARED_SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled),
    DECLARED_SLOT(ICoreWebView2Settings3, put_AreBrowserAcceleratorKeysEnabled),
    DECLARED_SLOT(ICoreWebView2WebResourceRequest, get_Uri),
    DECLARED_SLOT(ICoreWebView2WebResourceRequest, get_Method),
    DECLARED_SLOT(ICoreWebView2WebResourceResponse, get_Headers),
    DECLARED_SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Request),
    DECLARED_SLOT(ICoreWebView2WebResourceRequestedEventArgs, put_Response),
    DECLARED_SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source),
    DECLARED_SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson),
    DECLARED_SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString),
    DECLARED_SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess),
    DECLARED_SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind),
    DECLARED_SLOT(ICoreWebView2ProcessFailedEventHandler, Invoke),
    DECLARED_SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke),
    DECLARED_SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke),
    DECLARED_SLOT(ICoreWebView2WebMessageReceivedEventHandler, Invoke),
    DECLARED_SLOT(ICoreWebView2NavigationCompletedEventHandler, Invoke),
    DECLARED_SLOT(ICoreWebView2WebResourceRequestedEventHandler, Invoke),
    DECLARED_SLOT(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke),
    DECLARED_SLOT(ICoreWebView2ExecuteScriptCompletedHandler, Invoke),
};

TEST(WebViewComDeclarations, InterfaceIdsAreThePublishedOnes) {
    // The loop goes from the declared ids to the facts and would not notice a fact that has no
    // declaration; the equal sizes cover that as long as no name is listed twice.
    ASSERT_EQ(std::size(kDeclaredIds), published::kInterfaceIds.size());
    for (const auto& declared : kDeclaredIds) {
        const auto fact = std::find_if(
            published::kInterfaceIds.begin(), published::kInterfaceIds.end(),
            [&](const auto& entry) { return entry.interface_name == declared.interface_name; });
        // Ends the test before `fact` is dereferenced, which the end iterator does not allow.
        ASSERT_NE(fact, published::kInterfaceIds.end()) << declared.interface_name;
        // Compared as text, so a failure prints both ids in readable form. The published ids must
        // be in lower case for this to match.
        EXPECT_EQ(iid_text(declared.iid), fact->iid) << declared.interface_name;
    }
}

TEST(WebViewComDeclarations, MethodsSitInTheirPublishedSlots) {
    ASSERT_EQ(std::size(kDeclaredSlots), published::kMethodSlots.size());
    // Goes from the facts to the declarations, the other way round from the ids, so a published
    // method without a row above is reported by its name.
    for (const auto& fact : published::kMethodSlots) {
        const auto declared =
            std::find_if(std::begin(kDeclaredSlots), std::end(kDeclaredSlots), [&](const auto& d) {
                return d.interface_name == fact.interface_name && d.method == fact.method;
            });
        // Guards the dereference below in the same way as in the test of the ids.
        ASSERT_NE(declared, std::end(kDeclaredSlots))
            << fact.interface_name << "::" << fact.method << " has no declared slot checked";
        // The -1 that table_slot gives for an unsuitable method fails here too, since a real slot
        // is never negative.
        EXPECT_EQ(declared->slot, fact.slot) << fact.interface_name << "::" << fact.method;
    }
}

// The slots read from member pointers are the slots a COM caller uses: a call through the raw
// table reaches the handler's Invoke with its arguments.
class RecordingMessageHandler final : public ICoreWebView2WebMessageReceivedEventHandler {
public:
    // Both are null until Invoke records what it was given, so a call that never arrived is told
    // apart from one with the right arguments.
    ICoreWebView2* sender = nullptr;
    ICoreWebView2WebMessageReceivedEventArgs* args = nullptr;

    // COM asks for the output pointer to be set to null when an interface is refused.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the test's stack, so the count is not kept and Release must never delete
    // it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* from,
                                     ICoreWebView2WebMessageReceivedEventArgs* with) override {
        sender = from;
        args = with;
        // Differs from S_OK, so the caller can tell that the result came from this method.
        return S_FALSE;
    }
};

TEST(WebViewComDeclarations, RawTableCallReachesTheImplementedMethod) {
    RecordingMessageHandler handler;
    // Converted to the interface first, since that is the pointer a COM caller holds and the one
    // whose first word leads to the interface's table.
    ICoreWebView2WebMessageReceivedEventHandler* as_interface = &handler;
    using RawInvoke = HRESULT(STDMETHODCALLTYPE*)(void*, void*, void*);
    // The first word of the object is the address of its table, and the table is an array of
    // function addresses.
    void** table = *reinterpret_cast<void***>(as_interface);
    const int slot = table_slot(&ICoreWebView2WebMessageReceivedEventHandler::Invoke);
    // QueryInterface, AddRef and Release take slots 0 to 2, so the handler's first own method is
    // at 3. Checked before the slot is used as an index, as -1 would read in front of the table.
    ASSERT_EQ(slot, 3);
    // Made-up addresses that are only passed along and compared, never dereferenced. They differ,
    // so exchanged arguments would show.
    auto* sender = reinterpret_cast<ICoreWebView2*>(std::uintptr_t{0x1000});
    auto* args =
        reinterpret_cast<ICoreWebView2WebMessageReceivedEventArgs*>(std::uintptr_t{0x2000});
    // As a plain function the method takes the object as its first parameter, which is why the
    // call passes as_interface explicitly.
    const auto invoke = reinterpret_cast<RawInvoke>(table[slot]);
    EXPECT_EQ(invoke(as_interface, sender, args), S_FALSE);
    EXPECT_EQ(handler.sender, sender);
    EXPECT_EQ(handler.args, args);
}

} // namespace
} // namespace quillarby::desktop::webview
