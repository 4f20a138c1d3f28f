#pragma once
// When a terminated sidecar is started again: the first three failures in a row are restarted
// after 1, 2 and 4 seconds; a process that ran at least 60 seconds after its first ready line
// starts the count again.

#include <chrono>
#include <cstdint>
#include <optional>

namespace quillarby::desktop::sidecar {

inline constexpr std::uint32_t max_restart_attempts = 3;
inline constexpr std::chrono::seconds healthy_run_time{60};

/// The restart count after a process ended at `ended_at`; `first_ready_at` is when that process
/// first announced itself, if it did.
std::uint32_t
next_restart_attempt(std::uint32_t previous_attempts,
                     std::optional<std::chrono::steady_clock::time_point> first_ready_at,
                     std::chrono::steady_clock::time_point ended_at);

/// The wait before restart `attempt` (1 to 3): 2 to the power (attempt - 1) seconds.
std::chrono::seconds restart_delay(std::uint32_t attempt);

} // namespace quillarby::desktop::sidecar
