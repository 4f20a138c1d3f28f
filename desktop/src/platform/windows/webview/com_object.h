#pragma once
// The IUnknown part of the COM objects we implement (handlers, options): a thread-safe reference
// count that deletes the object at zero, and QueryInterface over the listed interfaces (the
// first one also answers for IUnknown). Each interface needs its id in `iid_of`.

#include "webview_iids.h"

#include <atomic>
#include <new>

namespace quillarby::desktop::webview {

template <typename First, typename... Rest> class ComObject : public First, public Rest... {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, iid_of<First>)) {
            *object = static_cast<First*>(this);
        } else {
            (void)(answer_as<Rest>(id, object) || ...);
        }
        if (*object == nullptr) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    template <typename Interface> bool answer_as(REFIID id, void** object) {
        if (!IsEqualIID(id, iid_of<Interface>)) {
            return false;
        }
        *object = static_cast<Interface*>(this);
        return true;
    }
    std::atomic<ULONG> references_{1};
};

/// Makes a `T` with its first reference owned by the returned pointer (null when out of memory).
template <typename T, typename... Args> T* new_com_object(Args&&... args) noexcept {
    try {
        return new T(std::forward<Args>(args)...);
    } catch (...) {
        return nullptr;
    }
}

} // namespace quillarby::desktop::webview
