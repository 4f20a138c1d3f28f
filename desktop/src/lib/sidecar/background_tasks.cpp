/*
 * Keeps a list of threads, each with a flag that it sets when its body is done. Starting a task
 * also clears out finished ones, so the list doesn't grow with every task ever run.
 */
#include "sidecar/background_tasks.h"

#include <algorithm>

namespace quillarby::desktop::sidecar {

BackgroundTasks::~BackgroundTasks() {
    join_all();
}

void BackgroundTasks::start(std::function<void()> body) {
    // Shared by the thread and its list entry, as the entry may move within the vector.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    const std::lock_guard lock(mutex_);
    join_finished_locked();
    std::thread thread([body = std::move(body), finished] {
        body();
        finished->store(true);
    });
    tasks_.push_back(Task{std::move(thread), std::move(finished)});
}

void BackgroundTasks::join_all() {
    for (;;) {
        std::vector<Task> running;
        {
            const std::lock_guard lock(mutex_);
            // Joining happens outside the lock, since a running task may itself call start; the
            // loop then picks up what it added.
            running.swap(tasks_);
        }
        if (running.empty()) {
            return;
        }
        for (Task& task : running) {
            task.thread.join();
        }
    }
}

void BackgroundTasks::join_finished_locked() {
    const auto finished =
        std::ranges::partition(tasks_, [](const Task& task) { return !task.finished->load(); });
    // These threads have already set their flag, so joining them under the lock is brief.
    for (auto it = finished.begin(); it != finished.end(); ++it) {
        it->thread.join();
    }
    tasks_.erase(finished.begin(), finished.end());
}

} // namespace quillarby::desktop::sidecar
