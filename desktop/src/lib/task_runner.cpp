#include "task_runner.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

namespace quillarby::desktop {

BoundedTaskRunner::BoundedTaskRunner(std::size_t max_threads, ThreadStarter start_thread)
    : max_threads_(std::max<std::size_t>(1, max_threads)), start_thread_(std::move(start_thread)) {
    // Reserved up front: adding a started thread to the list can then never fail.
    workers_.reserve(max_threads_);
}

BoundedTaskRunner::~BoundedTaskRunner() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
}

std::thread BoundedTaskRunner::start_std_thread(std::function<void()> body) {
    return std::thread(std::move(body));
}

Result<> BoundedTaskRunner::spawn(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
        return failure("The task runner has stopped");
    }
    queue_.push_back(std::move(task));
    // Each idle worker takes one queued task; beyond them, a new worker while the bound allows.
    if (queue_.size() <= idle_workers_ || workers_.size() >= max_threads_) {
        lock.unlock();
        wake_.notify_one();
        return {};
    }
    try {
        workers_.push_back(start_thread_([this] { work(); }));
    } catch (const std::exception& error) {
        if (!workers_.empty()) {
            // A running worker takes the task when it is free.
            return {};
        }
        auto refused = std::move(queue_.back());
        queue_.pop_back();
        lock.unlock();
        // The task is released outside the lock: releasing it may answer its command.
        refused = nullptr;
        return failure(std::string("Unable to start a task thread: ") + error.what());
    }
    return {};
}

void BoundedTaskRunner::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_workers_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_workers_;
        if (queue_.empty()) {
            return;
        }
        auto task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A task's exception ends the task, never the worker or the program.
        }
        task = nullptr;
        lock.lock();
    }
}

} // namespace quillarby::desktop
