#pragma once
// An owning reference to a COM object: releases it when it goes.

#include <unknwn.h>
#include <utility>

namespace quillarby::desktop::windows_host {

template <typename Interface> class ComRef {
public:
    ComRef() = default;
    /// Takes over a reference the caller already holds.
    static ComRef adopt(Interface* object) noexcept {
        ComRef ref;
        ref.object_ = object;
        return ref;
    }
    ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { reset(); }

    Interface* get() const noexcept { return object_; }
    Interface* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    /// For functions that hand out a new reference through an out parameter.
    Interface** put() noexcept {
        reset();
        return &object_;
    }
    void reset() noexcept {
        if (object_ != nullptr) {
            std::exchange(object_, nullptr)->Release();
        }
    }

private:
    Interface* object_ = nullptr;
};

} // namespace quillarby::desktop::windows_host
