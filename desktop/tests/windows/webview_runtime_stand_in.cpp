// A stand-in of the web-view runtime's client library for the tests, placed where an installed
// runtime's would lie: its exported entry makes an environment at once, and that environment
// cannot make a web view (it answers every controller with "access denied"), as a runtime that
// is installed but broken would. Like the runtime, it answers a controller later, through a
// message posted to a window of the asking thread (so any loop of that thread runs the answer, a
// message box's too), in the order they were asked for.

#include "stub_webview.h"
#include "webview/com_ptr.h"

#include <deque>

namespace quillarby::desktop::webview {
namespace {

using ControllerDone = ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;

std::deque<ComPtr<ControllerDone>>& unanswered() {
    static std::deque<ComPtr<ControllerDone>> waiting;
    return waiting;
}

constexpr UINT kAnswerMessage = WM_APP + 7;

LRESULT CALLBACK answering_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kAnswerMessage) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (!unanswered().empty()) {
        const ComPtr<ControllerDone> done = std::move(unanswered().front());
        unanswered().pop_front();
        done->Invoke(E_ACCESSDENIED, nullptr);
    }
    return 0;
}

/// The window of the calling (UI) thread that the answers are posted to.
HWND answers_window() {
    static HWND window = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = answering_window;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"QuillarbyWebViewStandInAnswers";
        RegisterClassW(&window_class);
        return CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }();
    return window;
}

class UnusableEnvironment final : public testing::StubEnvironment {
public:
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND, ControllerDone* done) override {
        if (done == nullptr) {
            return E_POINTER;
        }
        unanswered().push_back(ComPtr<ControllerDone>::retain(done));
        return PostMessageW(answers_window(), kAnswerMessage, 0, 0) ? S_OK : E_FAIL;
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
