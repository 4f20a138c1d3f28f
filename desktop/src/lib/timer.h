#pragma once
// A timer of the event loop that is cancelled when its handle goes: hold the handle as long as
// the timer should live; assigning another timer to it cancels the one it held.

#include "platform.h"

#include <chrono>
#include <functional>
#include <utility>

namespace quillarby::desktop {

class Timer {
public:
    Timer() = default;
    Timer(Timer&& other) noexcept
        : loop_(std::exchange(other.loop_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    Timer& operator=(Timer&& other) noexcept {
        if (this != &other) {
            cancel();
            loop_ = std::exchange(other.loop_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    /// Calls `task` once on the UI thread after `delay`.
    static Timer once(EventLoop& loop, std::chrono::milliseconds delay,
                      std::function<void()> task) {
        return Timer(loop, loop.start_timer(delay, false, std::move(task)));
    }
    /// Calls `task` on the UI thread every `interval`.
    static Timer repeating(EventLoop& loop, std::chrono::milliseconds interval,
                           std::function<void()> task) {
        return Timer(loop, loop.start_timer(interval, true, std::move(task)));
    }

    /// Stops the timer (nothing when it has run once or was cancelled already).
    void cancel() {
        if (loop_ != nullptr && id_ != 0) {
            loop_->cancel_timer(std::exchange(id_, 0));
        }
        loop_ = nullptr;
    }
    /// True from the start until `cancel` (a one-shot timer that ran stays "held").
    bool held() const { return id_ != 0; }

private:
    Timer(EventLoop& loop, TimerId id) : loop_(&loop), id_(id) {}
    EventLoop* loop_ = nullptr;
    TimerId id_ = 0;
};

} // namespace quillarby::desktop
