#pragma once
// A handler object for the runtime's completion and event callbacks, around a C++ callable:
// `make_handler<ICoreWebView2ExecuteScriptCompletedHandler>([](HRESULT, LPCWSTR) { ... })`.
// No exception crosses back into the runtime: a throwing callable answers E_FAIL.

#include "com_object.h"
#include "com_ptr.h"

#include <functional>
#include <utility>

namespace quillarby::desktop::webview {

template <typename Interface, typename Method = decltype(&Interface::Invoke)> class Handler;

template <typename Interface, typename... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public ComObject<Interface> {
public:
    using Callback = std::function<HRESULT(Args...)>;
    explicit Handler(Callback callback) : callback_(std::move(callback)) {}

    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        try {
            return callback_(args...);
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    Callback callback_;
};

/// The handler object for `callback` (null when out of memory).
template <typename Interface, typename Callback>
ComPtr<Interface> make_handler(Callback&& callback) {
    using Made = Handler<Interface>;
    return ComPtr<Interface>::adopt(
        new_com_object<Made>(typename Made::Callback(std::forward<Callback>(callback))));
}

} // namespace quillarby::desktop::webview
