#include "sidecar/sidecar_state.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace quillarby::desktop::sidecar {
namespace {

struct BrokenInvariant {
    std::string message;
};

/// Turns a stop into an exception the test can catch.
class StopCatcher {
public:
    StopCatcher()
        : previous_(set_stop_handler(
              [](std::string_view message) { throw BrokenInvariant{std::string(message)}; })) {}
    ~StopCatcher() { set_stop_handler(previous_); }

private:
    StopHandler previous_;
};

template <typename T> std::string message_after_failure(NamedPoisonableMutex<T>& field) {
    EXPECT_THROW(field.with([](T&) { throw std::runtime_error("failed under the lock"); }),
                 std::runtime_error);
    try {
        field.with([](T&) {});
    } catch (const BrokenInvariant& stop) {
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
    EXPECT_EQ(state.restart_attempts.with([](std::uint32_t& n) { return ++n; }), 1U);
}

TEST(PoisonableMutexDeathTest, DefaultStopWritesTheMessageAndExitsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SidecarState state;
            try {
                state.shutdown.with([](bool&) { throw std::runtime_error("x"); });
            } catch (const std::runtime_error&) {
            }
            state.shutdown.with([](bool& flag) { flag = true; });
        },
        ::testing::ExitedWithCode(101), "sidecar shutdown mutex poisoned");
}

} // namespace
} // namespace quillarby::desktop::sidecar
