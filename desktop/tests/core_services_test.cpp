// The core's services over the platform: timers, window creation from definitions, the exit
// request, monitors by position and file drags.

#include "fakes.h"
#include "host_core.h"
#include "monitors.h"
#include "timer.h"
#include "tray_menu_window.h"

#include <gtest/gtest.h>
#include <thread>

namespace quillarby::desktop {
namespace {

using std::chrono::milliseconds;

TEST(EventLoopTimers, RunInTheOrderTheyFallDueAndStopWhenTheirHandleGoes) {
    testing::FakeEventLoop loop;
    std::vector<std::string> ran;
    Timer late = Timer::once(loop, milliseconds(300), [&] { ran.push_back("late"); });
    Timer early = Timer::once(loop, milliseconds(100), [&] { ran.push_back("early"); });
    Timer tick = Timer::repeating(loop, milliseconds(125), [&] { ran.push_back("tick"); });
    Timer dropped = Timer::once(loop, milliseconds(50), [&] { ran.push_back("dropped"); });
    // Cancelled by hand here, and by the end of its scope for the next timer. Both would have been
    // due before the first advance ends.
    dropped.cancel();
    {
        Timer scoped = Timer::once(loop, milliseconds(10), [&] { ran.push_back("scoped"); });
    }
    // At 260 ms "early" (100) has run once and "tick" twice (125 and 250), while "late" (300) is
    // still waiting. The order follows the due times, not the order of creation.
    loop.advance(milliseconds(260));
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "tick", "tick"}));

    // Assigning a new timer cancels the one the handle held.
    late = Timer::once(loop, milliseconds(10), [&] { ran.push_back("replacement"); });
    // An empty timer takes the place of the repeating one and stops it. Otherwise it would run
    // again at 375 ms, within the next advance.
    tick = Timer();
    loop.advance(milliseconds(1000));
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "tick", "tick", "replacement"}));
    // Counts one-shot timers that have run as well as cancelled ones: neither may stay registered
    // with the loop.
    EXPECT_EQ(loop.active_timers(), 0u);
}

TEST(EventLoopTimers, ATimerMayCancelItselfOrStartAnother) {
    testing::FakeEventLoop loop;
    std::vector<int> ran;
    // Both handles are declared before the callback is made, because it captures them by reference
    // and assigns or cancels them while it runs.
    Timer again;
    Timer tick;
    tick = Timer::repeating(loop, milliseconds(100), [&] {
        ran.push_back(static_cast<int>(ran.size()));
        if (ran.size() == 2) {
            // The callback goes on using its captures after this line, so cancelling must not
            // destroy it while it is running.
            tick.cancel();
            again = Timer::once(loop, milliseconds(5), [&] { ran.push_back(99); });
        }
    });
    loop.advance(milliseconds(1000));
    // The ticks at 100 and 200 ms record 0 and 1. The second one stops the timer and starts the
    // one that records 99 at 205 ms, and no tick follows at 300.
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 99}));
}

TEST(EventLoopPosting, WorkPostedFromOtherThreadsRunsOnTheLoopInPostOrderPerThread) {
    testing::FakeEventLoop loop;
    const auto ui_thread = std::this_thread::get_id();
    std::vector<std::pair<int, int>> ran;
    bool all_on_ui_thread = true;
    std::vector<std::thread> posters;
    for (int poster = 0; poster < 4; ++poster) {
        // `poster` is captured by value, since the loop variable changes while the threads are
        // starting.
        posters.emplace_back([&, poster] {
            for (int step = 0; step < 50; ++step) {
                // The posted work runs long after this loop has ended, so it needs its own copies
                // of `poster` and `step`.
                loop.post([&, poster, step] {
                    all_on_ui_thread = all_on_ui_thread && std::this_thread::get_id() == ui_thread;
                    // `ran` needs no lock as long as posted work runs on the loop's thread, which
                    // is what the flag above records.
                    ran.emplace_back(poster, step);
                });
            }
        });
    }
    // Joining first makes sure that all 4 × 50 pieces of work are queued before the loop runs
    // them.
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_TRUE(ran.empty());
    loop.run_posted();
    ASSERT_EQ(ran.size(), 200u);
    EXPECT_TRUE(all_on_ui_thread);
    // Holds the step expected next from each thread. Work from different threads may be mixed in
    // any way, but one thread's steps must come as 0, 1, 2 and so on.
    std::vector<int> next(4, 0);
    for (const auto& [poster, step] : ran) {
        EXPECT_EQ(step, next[poster]++) << poster;
    }
}

class Services : public ::testing::Test {
protected:
    // Declared before the core, which is built from this platform's services.
    testing::FakePlatform platform;
    HostCore core{build_app_context(nullptr), platform.services()};
};

TEST_F(Services, StartCreatesTheConfiguredWindowsInOrderThenRunsSetup) {
    core.start();
    ASSERT_EQ(platform.windows.created.size(), 2u);
    EXPECT_EQ(platform.windows.created[0].label, "main");
    EXPECT_EQ(platform.windows.created[0].page, "index.html");
    EXPECT_EQ(platform.windows.created[1].label, "chat");
    EXPECT_FALSE(platform.windows.created[1].visible);
    // Setup showed and focused the main window.
    auto* main = static_cast<testing::FakeWindow*>(platform.windows.find_window("main"));
    // Checks the last call, so nothing else may be done to the main window after it gets the
    // focus.
    EXPECT_EQ(main->calls.back(), "set_focus");
}

TEST_F(Services, AWindowThatCannotBeCreatedStopsTheStart) {
    // The platform's own reason for the refusal has to survive in the message that stops the
    // start.
    platform.windows.failing = {{"chat", "no display"}};
    EXPECT_EQ(testing::stop_message([&] { core.start(); }), "Failed to setup app: no display");
}

TEST_F(Services, CreatingAnExistingWindowKeepsIt) {
    const auto definition = tray_menu_window_definition();
    auto first = core.create_window(definition);
    auto second = core.create_window(definition);
    ASSERT_TRUE(first && second);
    // The second request returns the same window, and the platform was asked to create it once.
    EXPECT_EQ(*first, *second);
    ASSERT_EQ(platform.windows.created.size(), 1u);
    EXPECT_TRUE(platform.windows.created[0].always_on_top);
    EXPECT_TRUE(platform.windows.created[0].transparent);
}

// A later request with code 0 must not hide the failure code given first.
TEST_F(Services, TheFirstExitRequestDecidesTheCode) {
    core.request_exit(3);
    core.request_exit(0);
    EXPECT_EQ(platform.loop.exit_code, 3);
}

TEST(MonitorAt, FindsTheMonitorHoldingThePointElseTheNearest) {
    // The right monitor covers x from 1920 up to 4480 and y from -200 up to 1240, with the far
    // edges excluded: 1919.5 is still on the left monitor and 1920 on the right. A point outside
    // both goes to the nearer one: (1000, 1200) lies 120 below the left monitor but 920 from the
    // right one.
    const MonitorInfo left{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1};
    const MonitorInfo right{{1920, -200, 2560, 1440}, {1920, -200, 2560, 1400}, 2};
    const std::vector<MonitorInfo> monitors{left, right};
    struct Case {
        ScreenPoint point;
        std::optional<MonitorInfo> expected;
    };
    const Case cases[] = {
        {{0, 0}, left},       {{1919.5, 1079}, left}, {{1920, 0}, right},   {{4479, 1239}, right},
        {{4480, 500}, right}, {{-50, 500}, left},     {{1000, 1200}, left}, {{3000, -500}, right},
    };
    for (const auto& c : cases) {
        const auto found = monitor_at(monitors, c.point);
        ASSERT_TRUE(found) << c.point.x << "," << c.point.y;
        // The left edges, 0 and 1920, are enough to tell the two monitors apart.
        EXPECT_EQ(found->bounds.left, c.expected->bounds.left) << c.point.x << "," << c.point.y;
    }
    // With no monitors there is no nearest one either, so the answer is empty.
    EXPECT_FALSE(monitor_at({}, {0, 0}));
}

TEST_F(Services, MonitorAtReadsThePlatformsMonitors) {
    platform.displays.list = {{{0, 0, 100, 100}, {0, 0, 100, 90}, 1.5}};
    const auto found = core.monitor_at({50, 50});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->work_area.height, 90);
    EXPECT_EQ(found->scale_factor, 1.5);
}

TEST_F(Services, FileDragsReachOnlyTheirWindowsPage) {
    struct Case {
        FileDropEvent event;
        const char* name;
        nlohmann::json payload;
    };
    // Paths are sent on entering and dropping, moving sends the position alone, and leaving has a
    // null payload. A negative position is passed on as it is.
    const Case cases[] = {
        {{FileDropKind::enter, {"/a.wav", "/b.wav"}, {10, 20}},
         "drag-enter",
         {{"paths", {"/a.wav", "/b.wav"}}, {"position", {{"x", 10}, {"y", 20}}}}},
        {{FileDropKind::over, {}, {-5, 30}}, "drag-over", {{"position", {{"x", -5}, {"y", 30}}}}},
        {{FileDropKind::drop, {"/a.wav"}, {11, 21}},
         "drag-drop",
         {{"paths", {"/a.wav"}}, {"position", {{"x", 11}, {"y", 21}}}}},
        {{FileDropKind::leave, {}, {}}, "drag-leave", nullptr},
    };
    for (const auto& c : cases) {
        // Events pile up in the fake, so they are cleared to let the count below speak for one
        // case.
        platform.events.emitted.clear();
        core.on_file_drop("chat", c.event);
        ASSERT_EQ(platform.events.emitted.size(), 1u) << c.name;
        EXPECT_EQ(platform.events.emitted[0].target, "chat");
        EXPECT_EQ(platform.events.emitted[0].event, c.name);
        EXPECT_EQ(platform.events.emitted[0].payload, c.payload) << c.name;
    }
}

TEST(FileDrops, AWindowWhoseDefinitionDisablesDropsGetsNone) {
    testing::FakePlatform platform;
    auto context = build_app_context(nullptr);
    for (auto& definition : context.config.windows) {
        // Changed before the context is moved into the core, and for the chat window alone, so
        // that the main window can show that drops still work elsewhere.
        definition.file_drop_enabled = definition.label != "chat";
    }
    HostCore core(std::move(context), platform.services());
    core.on_file_drop("chat", {FileDropKind::enter, {"/a"}, {1, 1}});
    EXPECT_TRUE(platform.events.emitted.empty());
    core.on_file_drop("main", {FileDropKind::leave, {}, {}});
    EXPECT_EQ(platform.events.emitted.size(), 1u);
}

} // namespace
} // namespace quillarby::desktop
