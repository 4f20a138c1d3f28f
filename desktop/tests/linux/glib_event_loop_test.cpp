// The GLib event loop: work posted from other threads, timers and the exit request, on a real
// main loop (no display needed).

#include "glib_event_loop.h"
#include "timer.h"

#include <gtest/gtest.h>
#include <thread>

namespace quillarby::desktop::linux_host {
namespace {

using std::chrono::milliseconds;

TEST(GlibEventLoop, WorkPostedFromOtherThreadsRunsOnTheLoopThreadInOrder) {
    GlibEventLoop loop;
    const auto loop_thread = std::this_thread::get_id();
    std::vector<std::pair<int, int>> ran;
    bool all_on_loop_thread = true;
    std::vector<std::thread> posters;
    for (int poster = 0; poster < 4; ++poster) {
        posters.emplace_back([&, poster] {
            for (int step = 0; step < 100; ++step) {
                loop.post([&, poster, step] {
                    all_on_loop_thread =
                        all_on_loop_thread && std::this_thread::get_id() == loop_thread;
                    ran.emplace_back(poster, step);
                    if (ran.size() == 400) {
                        loop.request_exit(7);
                    }
                });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(loop.run(), 7);
    ASSERT_EQ(ran.size(), 400u);
    EXPECT_TRUE(all_on_loop_thread);
    std::vector<int> next(4, 0);
    for (const auto& [poster, step] : ran) {
        EXPECT_EQ(step, next[poster]++) << poster;
    }
}

// Timers that fall due in the same turn of a busy loop run in the order they were started, so
// the order of different delays is checked against the fake loop in the core's tests only.
TEST(GlibEventLoop, TimersRunOnceOrUntilCancelledAndCancelledOnesNever) {
    GlibEventLoop loop;
    std::vector<std::string> ran;
    Timer first = Timer::once(loop, milliseconds(10), [&] { ran.push_back("first"); });
    Timer cancelled = Timer::once(loop, milliseconds(20), [&] { ran.push_back("cancelled"); });
    int ticks = 0;
    Timer tick;
    Timer finish;
    tick = Timer::repeating(loop, milliseconds(5), [&] {
        if (++ticks == 3) {
            tick.cancel();
            // Long enough after the cancel for a fourth tick to be seen.
            finish = Timer::once(loop, milliseconds(30), [&] { loop.request_exit(0); });
        }
    });
    cancelled.cancel();
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_EQ(ticks, 3);
}

TEST(GlibEventLoop, AnExitRequestedBeforeTheLoopRunsEndsItAtOnce) {
    GlibEventLoop loop;
    loop.request_exit(4);
    loop.request_exit(5);
    EXPECT_EQ(loop.run(), 4);
}

} // namespace
} // namespace quillarby::desktop::linux_host
