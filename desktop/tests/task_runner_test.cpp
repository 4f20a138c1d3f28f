#include "result_printing.h"
#include "task_runner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <system_error>

namespace quillarby::desktop {
namespace {

using namespace std::chrono_literals;

// Tasks that hold until the test opens the gate, counting how many run at once.
class Gate {
public:
    void pass() {
        std::unique_lock lock(mutex_);
        ++running_;
        most_at_once_ = std::max(most_at_once_, running_);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --running_;
        ++finished_;
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    /// Waits (up to a generous limit) until `count` tasks are inside the gate.
    bool wait_for_running(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return running_ == count; });
    }
    int most_at_once() {
        const std::lock_guard lock(mutex_);
        return most_at_once_;
    }
    int finished() {
        const std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int running_ = 0;
    int most_at_once_ = 0;
    int finished_ = 0;
};

// Starts real threads, the first `allowed` times; then fails as the system does when it has no
// room for another thread.
struct LimitedThreads {
    std::atomic<int> started{0};
    int allowed;
    BoundedTaskRunner::ThreadStarter starter() {
        return [this](std::function<void()> body) {
            if (started >= allowed) {
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again),
                    "thread creation failed");
            }
            ++started;
            return std::thread(std::move(body));
        };
    }
};

TEST(BoundedTaskRunner, RunsEveryTaskWithNoMoreThanTheBoundAtOnce) {
    Gate gate;
    LimitedThreads threads{.allowed = 100};
    {
        BoundedTaskRunner runner(3, threads.starter());
        for (int task = 0; task < 20; ++task) {
            ASSERT_EQ(runner.spawn([&gate] { gate.pass(); }), Result<>());
        }
        ASSERT_TRUE(gate.wait_for_running(3));
        EXPECT_EQ(threads.started, 3);
        gate.open();
    } // The runner's end runs what is queued and joins its workers.
    EXPECT_EQ(gate.finished(), 20);
    EXPECT_EQ(gate.most_at_once(), 3);
    EXPECT_EQ(threads.started, 3);
}

TEST(BoundedTaskRunner, RefusesATaskWhenNoThreadCanStart) {
    LimitedThreads threads{.allowed = 0};
    bool ran = false;
    auto released = std::make_shared<int>(0);
    {
        BoundedTaskRunner runner(4, threads.starter());
        const auto error = runner.spawn([&ran, released] { ran = true; });
        ASSERT_FALSE(error.has_value());
        EXPECT_NE(error.error().find("Unable to start a task thread: thread creation failed"),
                  std::string::npos)
            << error.error();
        // The refused task is released at once (so what it holds, a command's reply, answers).
        EXPECT_EQ(released.use_count(), 1);
    }
    EXPECT_FALSE(ran);
}

TEST(BoundedTaskRunner, QueuesForARunningWorkerWhenAnotherThreadCannotStart) {
    Gate gate;
    LimitedThreads threads{.allowed = 1};
    {
        BoundedTaskRunner runner(4, threads.starter());
        ASSERT_EQ(runner.spawn([&gate] { gate.pass(); }), Result<>());
        ASSERT_TRUE(gate.wait_for_running(1));
        EXPECT_EQ(runner.spawn([&gate] { gate.pass(); }), Result<>());
        EXPECT_EQ(runner.spawn([&gate] { gate.pass(); }), Result<>());
        gate.open();
    }
    EXPECT_EQ(gate.finished(), 3);
    EXPECT_EQ(gate.most_at_once(), 1);
}

TEST(BoundedTaskRunner, ATaskThatThrowsEndsAloneAndTheWorkerGoesOn) {
    std::atomic<int> done{0};
    {
        BoundedTaskRunner runner(1);
        ASSERT_EQ(runner.spawn([] { throw std::runtime_error("task failed"); }), Result<>());
        ASSERT_EQ(runner.spawn([&done] { ++done; }), Result<>());
    }
    EXPECT_EQ(done, 1);
}

} // namespace
} // namespace quillarby::desktop
