#pragma once
// The UI thread's event loop on Windows: the thread's message loop, with a message-only window
// that receives the posted work (one queue, run in posting order) and the timers.

#include "platform.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <windows.h>

namespace quillarby::desktop::windows_host {

class Win32EventLoop final : public EventLoop {
public:
    /// Call on the UI thread: the message-only window belongs to the creating thread. Answers
    /// the system's error text when the window cannot be made.
    static Result<std::unique_ptr<Win32EventLoop>> create();
    ~Win32EventLoop() override;
    Win32EventLoop(const Win32EventLoop&) = delete;
    Win32EventLoop& operator=(const Win32EventLoop&) = delete;

    /// Runs the message loop on the calling thread (the UI thread) until `request_exit`;
    /// answers the code that was asked for.
    int run();

    void post(std::function<void()> task) override;
    TimerId start_timer(std::chrono::milliseconds delay, bool repeating,
                        std::function<void()> task) override;
    void cancel_timer(TimerId id) override;
    void request_exit(int code) override;

    /// The message-only window (for services that need a window of the UI thread).
    HWND window() const noexcept { return window_; }

private:
    explicit Win32EventLoop(HWND window) noexcept : window_(window) {}
    struct TimerTask {
        bool repeating = false;
        std::function<void()> task;
    };
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);
    void run_posted();
    void run_timer(TimerId id);

    HWND window_ = nullptr;
    std::mutex posted_mutex_;
    std::deque<std::function<void()>> posted_;
    /// A wake-up message is in the window's queue (guarded by posted_mutex_).
    bool wake_pending_ = false;
    /// Timers that have not ended (UI thread only); the id is the window timer's id.
    std::map<TimerId, TimerTask> timers_;
    TimerId next_timer_ = 1;
    std::optional<int> exit_code_;
};

} // namespace quillarby::desktop::windows_host
