// The pieces of the web-view adapter that run without the runtime: the environment's options as
// the runtime reads them (the program's scheme), the handler objects, the loader's refusal of a
// folder without the client library, and the answers to the scheme's requests, given through
// stand-ins of the runtime's request objects.

#include "assets/asset_protocol.h"
#include "assets/asset_provider.h"
#include "assets/embedded_assets.h"
#include "stub_webview.h"
#include "utf16_text.h"
#include "webview/asset_responder.h"
#include "webview/completion_handler.h"
#include "webview/environment_options.h"
#include "webview/webview_loader.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <string>
#include <vector>

namespace quillarby::desktop::webview {
namespace {

// Drives the web-view adapter through the COM interfaces that the runtime would call, and checks
// ownership along with the values. Strings and arrays handed out are freed here with
// CoTaskMemFree, and reference counts are read back to find a reference kept or dropped wrongly.
// The scheme tests follow one path: answer() wraps an address in FakeRequestArgs,
// answer_asset_request reads it from there, FakeEnvironment turns the answer into a FakeResponse,
// and put_Response leaves that in the arguments. The tests then compare it with what the
// AssetProtocol says directly for the same path.
std::wstring take_wide(LPWSTR text) {
    std::wstring copy = text != nullptr ? text : L"";
    CoTaskMemFree(text);
    return copy;
}

// Release returns the count that is left, so the added reference cancels out and the result is the
// count before the call. The caller must hold a reference itself, or the Release here would
// destroy the object.
ULONG references(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

TEST(EnvironmentOptions, AnswersForItsInterfacesOnly) {
    const auto options = make_environment_options({app_custom_scheme()});
    ASSERT_TRUE(options);
    EXPECT_TRUE(options.query<ICoreWebView2EnvironmentOptions4>());
    EXPECT_TRUE(options.query<ICoreWebView2EnvironmentOptions>());
    ComPtr<IUnknown> unknown;
    // Asked through the raw method, as a COM caller would. On success the new reference belongs to
    // `unknown`.
    EXPECT_EQ(options->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.put())), S_OK);
    // The options implement neither of these two: a scheme registration is an object of its own,
    // reached through the list of the options.
    EXPECT_FALSE(options.query<ICoreWebView2Environment>());
    EXPECT_FALSE(options.query<ICoreWebView2CustomSchemeRegistration>());
    // This reference has to go before the count is read, which would otherwise be 2. The count of
    // 1 then shows that the queries above left nothing behind.
    unknown.reset();
    EXPECT_EQ(references(options.get()), 1u);
}

TEST(EnvironmentOptions, RegistersTheProgramsSchemeAsSecureWithAnAuthority) {
    const auto options = make_environment_options({app_custom_scheme()});
    const auto with_schemes = options.query<ICoreWebView2EnvironmentOptions4>();
    ASSERT_TRUE(with_schemes);
    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** list = nullptr;
    ASSERT_EQ(with_schemes->GetCustomSchemeRegistrations(&count, &list), S_OK);
    // Stops here on a wrong count, because list[0] is read next and an empty list is a null
    // pointer.
    ASSERT_EQ(count, 1u);
    // The caller owns the list and one reference of each entry.
    const auto scheme = ComPtr<ICoreWebView2CustomSchemeRegistration>::adopt(list[0]);
    // Frees the array alone; the entry lives on through the reference that `scheme` took over.
    CoTaskMemFree(list);
    LPWSTR name = nullptr;
    ASSERT_EQ(scheme->get_SchemeName(&name), S_OK);
    EXPECT_EQ(take_wide(name), L"quillarby");
    BOOL flag = FALSE;
    ASSERT_EQ(scheme->get_TreatAsSecure(&flag), S_OK);
    EXPECT_TRUE(flag);
    ASSERT_EQ(scheme->get_HasAuthorityComponent(&flag), S_OK);
    EXPECT_TRUE(flag);
    UINT32 origin_count = 0;
    LPWSTR* origins = nullptr;
    // The origins come as an array of separately allocated strings. The string is taken and freed
    // first, then the array that held its pointer.
    ASSERT_EQ(scheme->GetAllowedOrigins(&origin_count, &origins), S_OK);
    ASSERT_EQ(origin_count, 1u);
    EXPECT_EQ(take_wide(origins[0]), L"quillarby://localhost");
    CoTaskMemFree(origins);
    // One reference is held by `scheme` and one by the options. A count of 1 would mean that the
    // list gave away the options' own reference.
    EXPECT_EQ(references(scheme.get()), 2u) << "the options keep their own reference";
}

TEST(EnvironmentOptions, KeepsWhatTheRuntimeSets) {
    const auto options = make_environment_options({});
    ASSERT_EQ(options->put_Language(L"zh-CN"), S_OK);
    LPWSTR language = nullptr;
    ASSERT_EQ(options->get_Language(&language), S_OK);
    EXPECT_EQ(take_wide(language), L"zh-CN");
    const auto with_schemes = options.query<ICoreWebView2EnvironmentOptions4>();
    // Starts at a value that is not the answer, so the 0 expected below must have been written by
    // the call.
    UINT32 count = 7;
    ICoreWebView2CustomSchemeRegistration** list = nullptr;
    ASSERT_EQ(with_schemes->GetCustomSchemeRegistrations(&count, &list), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
    // A null count pointer is refused with an error code instead of being written through.
    EXPECT_EQ(with_schemes->GetCustomSchemeRegistrations(nullptr, &list), E_POINTER);
}

TEST(CompletionHandler, PassesTheArgumentsAndKeepsExceptionsInside) {
    HRESULT seen = S_OK;
    std::wstring seen_text;
    // The lambda captures the locals by reference, so the handler may only be invoked while they
    // are in scope.
    const auto handler =
        make_handler<ICoreWebView2ExecuteScriptCompletedHandler>([&](HRESULT result, LPCWSTR text) {
            seen = result;
            seen_text = text;
            // A success code other than S_OK, so the check on Invoke shows that the callable's own
            // result is passed back.
            return S_FALSE;
        });
    EXPECT_EQ(handler->Invoke(E_ABORT, L"42"), S_FALSE);
    EXPECT_EQ(seen, E_ABORT);
    EXPECT_EQ(seen_text, L"42");
    EXPECT_TRUE(handler.query<ICoreWebView2ExecuteScriptCompletedHandler>());
    EXPECT_FALSE(handler.query<ICoreWebView2WebMessageReceivedEventHandler>());

    // A C++ exception must not cross a COM call, so Invoke has to turn it into a failure code. The
    // lambda needs its written return type: with only a throw in its body, void would be deduced.
    const auto throwing = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
        [](HRESULT, LPCWSTR) -> HRESULT { throw std::runtime_error("page gone"); });
    EXPECT_EQ(throwing->Invoke(S_OK, L""), E_FAIL);
}

TEST(WebViewLoader, RefusesAFolderWithoutTheClientLibrary) {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::filesystem::path folder = std::filesystem::path(windows) / L"Temp" / L"no-runtime";
    const auto candidates = client_library_candidates(folder);
    ASSERT_EQ(candidates.size(), 2u);
    // The order matters to this check: the architecture's subfolder comes first, then the folder
    // itself.
    EXPECT_EQ(candidates[0], folder / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll");
    EXPECT_EQ(candidates[1], folder / L"EmbeddedBrowserWebView.dll");
    bool called = false;
    const auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [&](HRESULT, ICoreWebView2Environment*) {
            called = true;
            return S_OK;
        });
    const auto started = create_webview_environment(
        folder, folder / L"data", make_environment_options({app_custom_scheme()}), done);
    // Must hold before error() is read, since there is an error only when the result has no value.
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("Unable to load the web view runtime's client library from"),
              std::string::npos)
        << started.error();
    // The failure is reported through the returned error alone; the completion handler is not
    // called as well.
    EXPECT_FALSE(called);
}

// Stand-ins of the runtime's request objects: the request's address in, the response out.
class FakeRequest final : public ComObject<ICoreWebView2WebResourceRequest> {
public:
    explicit FakeRequest(std::wstring uri) : uri_(std::move(uri)) {}
    // Hands out a fresh copy that the caller frees with CoTaskMemFree. The size counts the
    // terminating null: an address of 10 characters takes 11 units, 22 bytes with the two-byte
    // wchar_t of Windows.
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = static_cast<LPWSTR>(CoTaskMemAlloc((uri_.size() + 1) * sizeof(wchar_t)));
        std::wmemcpy(*uri, uri_.c_str(), uri_.size() + 1);
        return S_OK;
    }
    // The address is all that this request can give; a responder that asks for more gets
    // E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(IUnknown**) override { return E_NOTIMPL; }

private:
    std::wstring uri_;
};

// The response the fake environment makes: only the arguments it was made with.
class FakeResponse final : public ComObject<ICoreWebView2WebResourceResponse> {
public:
    // Filled in directly by FakeEnvironment and read directly by the tests, which is why the COM
    // getters below can stay unimplemented.
    std::string body;
    int status = 0;
    std::wstring reason;
    std::wstring headers;
    HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusCode(int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return E_NOTIMPL; }
};

class FakeEnvironment final : public testing::StubEnvironment {
public:
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
        IStream* content, int status_code, LPCWSTR reason_phrase, LPCWSTR headers,
        ICoreWebView2WebResourceResponse** response) override {
        auto* made = new FakeResponse;
        char buffer[4096];
        ULONG read = 0;
        // A null stream gives an empty body. Reading at the end of a stream still succeeds, so the
        // loop needs the test for 0 bytes to stop: a body of 5000 bytes arrives as 4096, then 904,
        // then 0.
        while (content != nullptr && SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) &&
               read > 0) {
            // Appended by length, so zero bytes within the content are kept.
            made->body.append(buffer, read);
        }
        made->status = status_code;
        made->reason = reason_phrase;
        made->headers = headers;
        *response = made;
        return S_OK;
    }
};

class FakeRequestArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    explicit FakeRequestArgs(std::wstring uri)
        : request_(
              ComPtr<ICoreWebView2WebResourceRequest>::adopt(new FakeRequest(std::move(uri)))) {}
    // Stays null until put_Response is called, which is how a test sees that a request was left
    // alone.
    ComPtr<ICoreWebView2WebResourceResponse> response;
    // Copies the pointer, which adds a reference, and releases the copy to the caller; request_
    // keeps its own.
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        *request = ComPtr<ICoreWebView2WebResourceRequest>(request_).release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* given) override {
        // Takes a reference of its own, because the caller keeps the one it holds and releases it
        // later.
        response = ComPtr<ICoreWebView2WebResourceResponse>::retain(given);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ResourceContext(WebResourceContext*) override {
        return E_NOTIMPL;
    }

private:
    ComPtr<ICoreWebView2WebResourceRequest> request_;
};

class AppScheme : public ::testing::Test {
protected:
    /// The answer given for `uri`, or null when the request was left to the web view.
    FakeResponse* answer(const std::wstring& uri) {
        auto args = ComPtr<FakeRequestArgs>::adopt(new FakeRequestArgs(uri));
        EXPECT_EQ(answer_asset_request(*environment.get(), protocol, *args.get()), S_OK);
        // The arguments end with this method, so the fixture holds the response; the raw pointer
        // returned below then stays valid until the test ends.
        responses.push_back(args->response);
        // The cast holds because FakeEnvironment, which makes the responses here, creates nothing
        // but FakeResponse objects. Null stays null.
        return static_cast<FakeResponse*>(args->response.get());
    }
    // Declared before `protocol`, which is built from it: members are initialized in the order of
    // their declaration.
    AssetProvider provider{embedded_asset_table()};
    // A fixed nonce: two answers for one page are then alike.
    AssetProtocol protocol{provider, "default-src 'self'", [] { return std::uint64_t{7}; }};
    ComPtr<ICoreWebView2Environment> environment =
        ComPtr<ICoreWebView2Environment>::adopt(new FakeEnvironment);
    std::vector<ComPtr<ICoreWebView2WebResourceResponse>> responses;
};

TEST_F(AppScheme, ServesThePagesWithTheirContentSecurityPolicy) {
    for (const std::wstring page : {L"index.html", L"chat.html", L"tray.html"}) {
        const auto* response = answer(L"quillarby://localhost/" + page);
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->reason, L"OK");
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(response->headers.rfind(L"Content-Type: text/html", 0), 0u) << response->headers;
        // The leading line break makes sure that the policy begins a header line of its own.
        EXPECT_NE(response->headers.find(L"\r\nContent-Security-Policy: default-src 'self'"),
                  std::wstring::npos)
            << response->headers;
        // The same request by its path alone.
        const AssetResponse expected =
            protocol.answer(std::string("/").append(windows_host::utf8_from_wide(page)));
        // Equal only because the nonce is fixed; with a new one for every answer the two bodies
        // could differ.
        EXPECT_EQ(response->body, std::string(expected.body.begin(), expected.body.end()));
        EXPECT_NE(response->body.find("<html"), std::string::npos);
    }
}

TEST_F(AppScheme, AnswersAMissingFileAsTheProtocolDoes) {
    const auto* response = answer(L"quillarby://localhost/assets/missing.js");
    ASSERT_NE(response, nullptr);
    // The expected status and body come from the protocol itself, so this test checks that the
    // responder passes them on unchanged.
    const AssetResponse expected = protocol.answer("/assets/missing.js");
    EXPECT_EQ(response->status, expected.status);
    EXPECT_EQ(response->body, std::string(expected.body.begin(), expected.body.end()));
}

TEST_F(AppScheme, LeavesOtherOriginsToTheWebView) {
    // The first address differs in its scheme; the second has the program's scheme but another
    // host, so the scheme alone is not enough to be answered.
    for (const std::wstring uri :
         {L"https://example.test/index.html", L"quillarby://elsewhere/index.html"}) {
        EXPECT_EQ(answer(uri), nullptr) << windows_host::utf8_from_wide(uri);
    }
}

} // namespace
} // namespace quillarby::desktop::webview
