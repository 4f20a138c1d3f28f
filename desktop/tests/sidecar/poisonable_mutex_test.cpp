/*
 * Checks that an exception thrown under a lock poisons that field alone, and that the next use of
 * it stops the program with the field's own message. A StopCatcher turns the stop into an
 * exception the tests can read; the death test runs without one to see the real exit.
 */
#include "../fakes.h"
#include "sidecar/sidecar_state.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace quillarby::desktop::sidecar {
namespace {

using desktop::testing::ProgramStopped;
using desktop::testing::StopCatcher;

// Leaves the field poisoned. The caller must keep a StopCatcher alive, as the second access would
// otherwise end the process.
template <typename T> std::string message_after_failure(NamedPoisonableMutex<T>& field) {
    EXPECT_THROW(field.with([](T&) { throw std::runtime_error("failed under the lock"); }),
                 std::runtime_error);
    try {
        field.with([](T&) {});
    } catch (const ProgramStopped& stop) {
        return stop.message;
    }
    return "(no stop)";
}

TEST(PoisonableMutexTest, EachFieldStopsWithItsOwnMessageAfterAFailureUnderItsLock) {
    const StopCatcher catcher;
    SidecarState state;
    EXPECT_EQ(message_after_failure(state.endpoint), "sidecar endpoint mutex poisoned");
    EXPECT_EQ(message_after_failure(state.child), "sidecar child mutex poisoned");
    EXPECT_EQ(message_after_failure(state.restart_attempts), "sidecar restart mutex poisoned");
    EXPECT_EQ(message_after_failure(state.shutdown), "sidecar shutdown mutex poisoned");
}

TEST(PoisonableMutexTest, AFailureUnderOneLockLeavesTheOthersUsable) {
    const StopCatcher catcher;
    SidecarState state;
    EXPECT_THROW(state.endpoint.with([](auto&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
    // The counter starts at 0, so the answer 1 shows that this lock still works.
    EXPECT_EQ(state.restart_attempts.with([](std::uint32_t& n) { return ++n; }), 1U);
}

TEST(PoisonableMutexDeathTest, DefaultStopWritesTheMessageAndExitsWith101) {
    // This style runs the test binary anew for the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SidecarState state;
            try {
                // The exception is caught so that the child survives to the second access, which
                // causes the exit.
                state.shutdown.with([](bool&) { throw std::runtime_error("x"); });
            } catch (const std::runtime_error&) {
            }
            state.shutdown.with([](bool& flag) { flag = true; });
        },
        ::testing::ExitedWithCode(101), "sidecar shutdown mutex poisoned");
}

} // namespace
} // namespace quillarby::desktop::sidecar
