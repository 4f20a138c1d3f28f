#pragma once
// Time as the supervisor sees it: a monotonic clock for the 60-second rule and a sleeper for the
// restart waits, both replaceable so that tests run the waits in no time.

#include <chrono>
#include <stop_token>

namespace quillarby::desktop::sidecar {

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    /// Waits `duration`, or less when `stop` is requested first.
    virtual void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

class SteadyClock final : public MonotonicClock {
public:
    std::chrono::steady_clock::time_point now() const override;
};

class ThreadSleeper final : public Sleeper {
public:
    void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override;
};

} // namespace quillarby::desktop::sidecar
