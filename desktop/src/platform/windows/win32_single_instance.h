#pragma once
// At most one running instance per user logon: the first launch holds a named mutex in the
// session's `Local\` namespace and listens on a named pipe that only the same user can open; a
// later launch finds the mutex taken, writes its command line and working directory to the pipe
// as one hand-off line and ends. A line that is not a hand-off, or comes from another user, is
// ignored. Only the program in the foreground may bring a window to the front, so the later
// launch (the user just started it) first lets the running instance, whose process it learns
// from the pipe, take the foreground.

#include "hand_off.h"
#include "platform.h"
#include "result.h"
#include "win32_handle.h"
#include "win32_user_security.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>

namespace quillarby::desktop::windows_host {

class Win32SingleInstance {
public:
    using Receiver = std::function<void(const HandOff&)>;

    /// This process holds the mutex: it is the running instance.
    struct Primary {
        std::unique_ptr<Win32SingleInstance> instance;
    };
    /// Another instance runs and has taken over this launch.
    struct HandedOver {};
    using Claim = std::variant<Primary, HandedOver>;
    /// Lets the process of the given id take the foreground (`AllowSetForegroundWindow`).
    using ForegroundGrant = std::function<void(DWORD process_id)>;
    static void allow_foreground(DWORD process_id);

    /// Takes the instance mutex of `identifier` or hands `hand_off` to the instance that holds
    /// it, after `grant` with the running instance's process id. Answers an error text when the
    /// objects cannot be made or the running instance does not take the hand-off in time.
    static Result<Claim> claim(const std::string& identifier, const HandOff& hand_off,
                               const ForegroundGrant& grant = allow_foreground);

    ~Win32SingleInstance();
    Win32SingleInstance(const Win32SingleInstance&) = delete;
    Win32SingleInstance& operator=(const Win32SingleInstance&) = delete;

    /// Starts taking hand-offs; `receiver` runs on the UI thread through `loop`.
    void listen(EventLoop& loop, Receiver receiver);

    /// The pipe's name for `identifier` and the calling user (for tests).
    static std::wstring pipe_name(const std::string& identifier);

private:
    Win32SingleInstance(UniqueHandle mutex, std::wstring pipe_name)
        : mutex_(std::move(mutex)), pipe_name_(std::move(pipe_name)) {}
    void serve(EventLoop& loop, Receiver receiver);

    UniqueHandle mutex_;
    std::wstring pipe_name_;
    std::unique_ptr<OwnerOnlySecurity> security_;
    /// The pipe instance made at the claim, until the listener takes it.
    UniqueHandle pending_pipe_;
    std::atomic<bool> stopping_{false};
    std::thread listener_;
};

} // namespace quillarby::desktop::windows_host
