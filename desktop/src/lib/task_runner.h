#pragma once
// The task runner of the program: a small pool of worker threads. At most `max_threads` tasks run
// at once; the others wait their turn in the order they came. Workers start as work comes and
// stay for the runner's lifetime; destroying the runner runs what is still queued and joins them.
// A thread that cannot be created is never an exception for the caller: the task waits for a
// running worker, or, when there is none, is refused with an error text.

#include "platform.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillarby::desktop {

class BoundedTaskRunner final : public TaskRunner {
public:
    /// Starts a thread that runs `body`; throws (as `std::thread` does) when it cannot.
    using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

    /// The number of tasks the program runs at once.
    static constexpr std::size_t kDefaultMaxThreads = 4;

    explicit BoundedTaskRunner(std::size_t max_threads = kDefaultMaxThreads,
                               ThreadStarter start_thread = start_std_thread);
    ~BoundedTaskRunner() override;
    BoundedTaskRunner(const BoundedTaskRunner&) = delete;
    BoundedTaskRunner& operator=(const BoundedTaskRunner&) = delete;

    /// `task` must not throw; one that does ends there, without effect on the runner.
    Result<> spawn(std::function<void()> task) override;

    static std::thread start_std_thread(std::function<void()> body);

private:
    void work();

    const std::size_t max_threads_;
    const ThreadStarter start_thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    std::size_t idle_workers_ = 0;
    bool stopping_ = false;
};

} // namespace quillarby::desktop
