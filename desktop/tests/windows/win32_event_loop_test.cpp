// The Windows event loop: work posted from other threads runs on the UI thread in posting order,
// timers fire and end, and the first exit code asked for is the loop's.

#include "win32_event_loop.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace quillarby::desktop::windows_host {
namespace {

using namespace std::chrono_literals;

// The loop belongs to the thread that creates it, so in these tests the test's own thread is the
// UI thread.
std::unique_ptr<Win32EventLoop> make_loop() {
    auto loop = Win32EventLoop::create();
    EXPECT_TRUE(loop.has_value()) << loop.error();
    return std::move(*loop);
}

TEST(Win32EventLoop, PostedWorkRunsOnTheUiThreadInPostingOrder) {
    const auto loop = make_loop();
    const DWORD ui_thread = GetCurrentThreadId();
    std::vector<int> order;
    std::vector<DWORD> threads;
    // The thread may post before run() has started, so early work must be kept. It only posts;
    // both vectors are touched by the tasks alone, on one thread, and need no lock.
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            loop->post([&, i] {
                order.push_back(i);
                threads.push_back(GetCurrentThreadId());
                // The last task asks for the exit, so in posting order all 100 have run by then.
                if (i == 99) {
                    loop->request_exit(7);
                }
            });
        }
    });
    const int code = loop->run();
    poster.join();
    EXPECT_EQ(code, 7);
    // The loop below indexes both vectors up to 99, so a wrong size has to end the test here.
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(threads[i], ui_thread);
    }
}

TEST(Win32EventLoop, TheFirstExitCodeAskedForEndsTheLoop) {
    const auto loop = make_loop();
    loop->post([&] {
        loop->request_exit(0);
        // This later request must not replace the 0 already asked for.
        loop->request_exit(101);
    });
    EXPECT_EQ(loop->run(), 0);
}

TEST(Win32EventLoop, TimersFireOnceOrRepeatUntilCancelled) {
    const auto loop = make_loop();
    int once = 0;
    int repeated = 0;
    int cancelled = 0;
    loop->start_timer(10ms, false, [&] { ++once; });
    const TimerId never = loop->start_timer(30ms, false, [&] { ++cancelled; });
    loop->cancel_timer(never);
    loop->cancel_timer(9999); // never given: ignored
    TimerId repeating = 0;
    // The callback needs the timer's own id, so the variable is declared first and captured by
    // reference. Callbacks run inside run(), by which time the id is set.
    repeating = loop->start_timer(5ms, true, [&] {
        if (++repeated == 3) {
            // The timer is cancelled from within its own callback, and a new one is started there.
            loop->cancel_timer(repeating);
            // The exit comes about 75 ms after the start (three times 5, then 60). That leaves
            // time for the 10 ms timer, and for a wrong fourth repeat or the cancelled 30 ms timer
            // to show up.
            loop->start_timer(60ms, false, [&] { loop->request_exit(0); });
        }
    });
    EXPECT_EQ(loop->run(), 0);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(cancelled, 0);
}

TEST(Win32EventLoop, AFailingTaskLeavesTheLoopRunning) {
    const auto loop = make_loop();
    bool after = false;
    // The throwing task is first in line, so the second one runs only if the exception stays
    // inside the loop.
    loop->post([] { throw std::runtime_error("task failed"); });
    loop->post([&] {
        after = true;
        loop->request_exit(3);
    });
    EXPECT_EQ(loop->run(), 3);
    EXPECT_TRUE(after);
}

} // namespace
} // namespace quillarby::desktop::windows_host
