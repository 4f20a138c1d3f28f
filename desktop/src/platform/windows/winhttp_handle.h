/*
 * Holds at most one handle and passes it on by moving, never by copying, so that a handle is
 * closed once. A moved-from object is empty and can be destroyed or filled again through `reset`.
 */
#pragma once
// Owner of a WinHTTP handle (session, connection or request) that closes it when it goes.

#include <utility>
#include <windows.h>
#include <winhttp.h>

namespace quillarby::desktop::windows_host {

class WinHttpHandle {
public:
    WinHttpHandle() = default;
    explicit WinHttpHandle(HINTERNET handle) noexcept : handle_(handle) {}
    WinHttpHandle(WinHttpHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    WinHttpHandle& operator=(WinHttpHandle&& other) noexcept {
        if (this != &other) {
            // The other object is emptied first; `reset` then closes the handle held here before
            // taking the new one.
            reset(std::exchange(other.handle_, nullptr));
        }
        return *this;
    }
    WinHttpHandle(const WinHttpHandle&) = delete;
    WinHttpHandle& operator=(const WinHttpHandle&) = delete;
    ~WinHttpHandle() { reset(); }

    HINTERNET get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // The old handle is closed before the new one is stored, so do not pass the handle already
    // held.
    void reset(HINTERNET handle = nullptr) noexcept {
        if (handle_ != nullptr) {
            WinHttpCloseHandle(handle_);
        }
        handle_ = handle;
    }

private:
    HINTERNET handle_ = nullptr;
};

} // namespace quillarby::desktop::windows_host
