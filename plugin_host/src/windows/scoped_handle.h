#pragma once

#include <utility>

namespace quillarby::plugin_host {

// Owns one system handle and closes it with `Close` unless it is the `invalid` value.
template <typename Handle, auto Close> class ScopedHandle {
public:
    ScopedHandle(Handle handle, Handle invalid) : handle_(handle), invalid_(invalid) {}
    ~ScopedHandle() {
        if (handle_ != invalid_) {
            Close(handle_);
        }
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    Handle get() const { return handle_; }
    bool valid() const { return handle_ != invalid_; }

private:
    Handle handle_;
    Handle invalid_;
};

// Holds one reference of a COM interface and releases it.
template <typename Interface> class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface** out() { return &pointer_; }

private:
    Interface* pointer_ = nullptr;
};

} // namespace quillarby::plugin_host
