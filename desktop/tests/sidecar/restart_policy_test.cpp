/*
 * Checks the two calculations behind a restart. next_restart_attempt counts failures in a row from
 * when the run became ready and when it ended, and restart_delay turns that count into a wait.
 */
#include "sidecar/restart_policy.h"

#include <gtest/gtest.h>
#include <limits>

namespace quillarby::desktop::sidecar {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

TEST(RestartPolicyTest, CountsFailuresAndResetsAfterSixtySecondsOfReadyRunning) {
    const TimePoint ready{1000s};
    struct Case {
        std::uint32_t previous;
        std::optional<TimePoint> first_ready_at;
        TimePoint ended_at;
        std::uint32_t expected;
    };
    // A reset gives 1 and not 0, because the run that just ended is itself counted. The last row
    // stays at the maximum, where adding one would wrap to 0.
    const Case cases[] = {
        {0, std::nullopt, ready, 1}, // ended before announcing itself
        {2, std::nullopt, ready + 600s, 3},
        {2, ready, ready + 59999ms, 3}, // just short of the healthy run time
        {2, ready, ready + 60s, 1},     // exactly 60 s counts
        {7, ready, ready + 3600s, 1},
        {std::numeric_limits<std::uint32_t>::max(), std::nullopt, ready,
         std::numeric_limits<std::uint32_t>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_restart_attempt(c.previous, c.first_ready_at, c.ended_at), c.expected)
            << "previous " << c.previous;
    }
}

// Attempt n waits 2^(n-1) seconds, so attempt 3 waits 4 s.
TEST(RestartPolicyTest, WaitsDoubleWithEachAttempt) {
    EXPECT_EQ(restart_delay(1), 1s);
    EXPECT_EQ(restart_delay(2), 2s);
    EXPECT_EQ(restart_delay(3), 4s);
}

} // namespace
} // namespace quillarby::desktop::sidecar
