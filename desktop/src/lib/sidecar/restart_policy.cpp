/*
 * Both functions are pure: the count goes in and the new count or wait comes out, with storage
 * left to the caller.
 */
#include "sidecar/restart_policy.h"

#include <limits>

namespace quillarby::desktop::sidecar {

std::uint32_t
next_restart_attempt(std::uint32_t previous_attempts,
                     std::optional<std::chrono::steady_clock::time_point> first_ready_at,
                     std::chrono::steady_clock::time_point ended_at) {
    if (first_ready_at && ended_at - *first_ready_at >= healthy_run_time) {
        return 1;
    }
    // The count stays at its maximum, since adding one would wrap it to 0.
    if (previous_attempts == std::numeric_limits<std::uint32_t>::max()) {
        return previous_attempts;
    }
    return previous_attempts + 1;
}

std::chrono::seconds restart_delay(std::uint32_t attempt) {
    // Attempt 3 shifts by 2 and gives 4 seconds; attempt 0 would shift by -1, which is undefined.
    return std::chrono::seconds{std::int64_t{1} << (attempt - 1)};
}

} // namespace quillarby::desktop::sidecar
