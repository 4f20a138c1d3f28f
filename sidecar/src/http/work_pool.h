#pragma once
// A few threads of their own for long work that a request starts (file rewrites), so that the
// request threads stay free for everything else. The queue is bounded: past it, work is refused
// and the caller answers "busy" instead of piling up.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillarby::sidecar {

class WorkPool {
public:
    static constexpr const char* kFileWorkBusy =
        "The sidecar is busy with other file work; try again shortly.";
    static constexpr std::size_t kDefaultMaxWaiting = 64;

    /// The defaults suit file work: two jobs at a time (a disk serves few big writes well), and
    /// enough waiting for every request a page sends at once. `busy_message` is what a request
    /// refused by a full pool is told.
    explicit WorkPool(std::size_t threads = 2, std::size_t max_waiting = kDefaultMaxWaiting,
                      std::string busy_message = kFileWorkBusy);
    /// Same as shut_down().
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    /// Queues `job`; false (and `job` dropped unrun) when `max_waiting` jobs already wait or the
    /// pool is shut down.
    bool post(std::function<void()> job);

    /// Lets the running jobs finish, drops the waiting ones and joins the threads. Jobs must not
    /// let exceptions escape.
    void shut_down();

    const std::string& busy_message() const { return busy_message_; }

private:
    void work();

    const std::size_t max_waiting_;
    const std::string busy_message_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace quillarby::sidecar
