#pragma once
// The supervisor's own threads (one output pump per sidecar process, one thread per restart
// wait). They run detached from their starter, but the owner joins them all before it goes.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillarby::desktop::sidecar {

class BackgroundTasks {
public:
    BackgroundTasks() = default;
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;
    ~BackgroundTasks();

    /// Runs `body` on a new thread; throws std::system_error when the thread cannot be created.
    void start(std::function<void()> body);
    /// Waits until every task ended, including tasks started meanwhile by other tasks.
    void join_all();

private:
    struct Task {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void join_finished_locked();

    std::mutex mutex_;
    std::vector<Task> tasks_;
};

} // namespace quillarby::desktop::sidecar
