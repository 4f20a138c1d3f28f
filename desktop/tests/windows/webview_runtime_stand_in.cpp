// A stand-in of the web-view runtime's client library for the tests, placed where an installed
// runtime's would lie: its exported entry makes an environment at once, and that environment
// cannot make a web view (it answers every controller with "access denied"), as a runtime that
// is installed but broken would.

#include "stub_webview.h"
#include "webview/com_ptr.h"

namespace quillarby::desktop::webview {
namespace {

class UnusableEnvironment final : public testing::StubEnvironment {
public:
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
        if (done != nullptr) {
            done->Invoke(E_ACCESSDENIED, nullptr);
        }
        return S_OK;
    }
};

} // namespace
} // namespace quillarby::desktop::webview

using quillarby::desktop::webview::ComPtr;
using quillarby::desktop::webview::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
using quillarby::desktop::webview::ICoreWebView2Environment;

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool, int, PCWSTR, IUnknown*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
    if (done == nullptr) {
        return E_POINTER;
    }
    const auto environment = ComPtr<ICoreWebView2Environment>::adopt(
        quillarby::desktop::webview::new_com_object<
            quillarby::desktop::webview::UnusableEnvironment>());
    done->Invoke(environment ? S_OK : E_OUTOFMEMORY, environment.get());
    return S_OK;
}
