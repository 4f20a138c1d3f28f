// The context thread: its stack reservation is the one asked for, and the caller waits for it.

#include "large_stack_thread.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace quillarby::desktop {
namespace {

constexpr std::size_t eight_mib = 8 * 1024 * 1024;

TEST(Win32LargeStackThread, ReservesTheStackAskedForAndWaits) {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    DWORD body_thread = 0;
    const Result<> ran = run_on_thread_with_stack(eight_mib, [&] {
        GetCurrentThreadStackLimits(&low, &high);
        body_thread = GetCurrentThreadId();
        // Six MiB of stack in use: more than the main thread's 1 MiB reservation holds.
        volatile unsigned char deep[6 * 1024 * 1024];
        deep[0] = 1;
        deep[sizeof deep - 1] = 2;
    });
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_NE(body_thread, 0u);
    EXPECT_NE(body_thread, GetCurrentThreadId());
    EXPECT_GE(high - low, eight_mib);
    EXPECT_LT(high - low, 2 * eight_mib);
}

TEST(Win32LargeStackThread, AnImpossibleReservationIsRefusedWithTheSystemsError) {
    const Result<> ran = run_on_thread_with_stack(std::size_t{1} << 62, [] {});
    ASSERT_FALSE(ran);
    EXPECT_TRUE(ran.error().starts_with("unable to create thread with ")) << ran.error();
    EXPECT_NE(ran.error().find("MiB stack: "), std::string::npos) << ran.error();
    // The system's message whole, its full stop included, then the code.
    EXPECT_NE(ran.error().find(". (os error "), std::string::npos) << ran.error();
    EXPECT_TRUE(ran.error().ends_with(")")) << ran.error();
    EXPECT_EQ(ran.error().find_first_of("\r\n"), std::string::npos) << ran.error();
}

} // namespace
} // namespace quillarby::desktop
