/*
 * Supplies real monotonic time and a wait that a stop request can cut short.
 */
#include "sidecar/clock.h"

#include <condition_variable>
#include <mutex>

namespace quillarby::desktop::sidecar {

std::chrono::steady_clock::time_point SteadyClock::now() const {
    return std::chrono::steady_clock::now();
}

void ThreadSleeper::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // The predicate stays false, so spurious wake-ups don't end the wait early.
    woken.wait_for(lock, stop, duration, [] { return false; });
}

} // namespace quillarby::desktop::sidecar
