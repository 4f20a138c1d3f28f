/*
 * Runs queued jobs in order of arrival on a fixed set of threads. post and the workers share the
 * queue and the stop flag under one mutex, and the condition variable wakes a worker for each new
 * job. Jobs run with the mutex released, so a long one does not block post.
 */
#include "http/work_pool.h"

namespace quillarby::sidecar {

WorkPool::WorkPool(std::size_t threads, std::size_t max_waiting, std::string busy_message)
    : max_waiting_(max_waiting), busy_message_(std::move(busy_message)) {
    for (std::size_t i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkPool::~WorkPool() {
    shut_down();
}

bool WorkPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || waiting_.size() >= max_waiting_) {
            return false;
        }
        waiting_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

// Must not be called from a job, since a thread cannot join itself. A second call, such as the
// destructor's, finds nothing left to join.
void WorkPool::shut_down() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(waiting_);
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    // Dropped outside the lock: a job's captures may own what answers its request.
    dropped.clear();
}

void WorkPool::work() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            // Checked before the queue, so a stopping worker never takes another job.
            if (stopping_) {
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        job();
    }
}

} // namespace quillarby::sidecar
