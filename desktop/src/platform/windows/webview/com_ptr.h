#pragma once
// An owning pointer to a COM interface: one reference, released when the pointer goes.

#include "webview_iids.h"

#include <utility>

namespace quillarby::desktop::webview {

template <typename Interface> class ComPtr {
public:
    ComPtr() = default;
    /// Takes over a reference the caller already holds.
    static ComPtr adopt(Interface* raw) noexcept {
        ComPtr owned;
        owned.raw_ = raw;
        return owned;
    }
    /// Takes a reference of its own.
    static ComPtr retain(Interface* raw) noexcept {
        if (raw != nullptr) {
            raw->AddRef();
        }
        return adopt(raw);
    }
    ComPtr(const ComPtr& other) noexcept : raw_(other.raw_) {
        if (raw_ != nullptr) {
            raw_->AddRef();
        }
    }
    ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() noexcept {
        if (auto* raw = std::exchange(raw_, nullptr)) {
            raw->Release();
        }
    }
    Interface* get() const noexcept { return raw_; }
    Interface* operator->() const noexcept { return raw_; }
    explicit operator bool() const noexcept { return raw_ != nullptr; }
    /// Where an out-parameter puts a new reference; the pointer held before is released.
    Interface** put() noexcept {
        reset();
        return &raw_;
    }
    /// Hands the reference to the caller.
    Interface* release() noexcept { return std::exchange(raw_, nullptr); }

    /// The object's `Other` interface, or null when it has none.
    template <typename Other> ComPtr<Other> query() const noexcept {
        ComPtr<Other> other;
        if (raw_ != nullptr) {
            raw_->QueryInterface(iid_of<Other>, reinterpret_cast<void**>(other.put()));
        }
        return other;
    }

private:
    Interface* raw_ = nullptr;
};

} // namespace quillarby::desktop::webview
