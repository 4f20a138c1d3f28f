/*
 * Runs tasks on a GLib main loop. Posted work gathers in a mutex-guarded queue that one idle
 * source drains in batches, while each timer is a timeout source whose id stays in a set until it
 * ends or is cancelled. The timers and the exit code have no lock, so their calls belong on the
 * loop's thread.
 */
#include "glib_event_loop.h"

#include <utility>

namespace quillarby::desktop::linux_host {

struct GlibEventLoop::TimerTask {
    GlibEventLoop* loop;
    TimerId id = 0;
    bool repeating = false;
    std::function<void()> task;
};

GlibEventLoop::GlibEventLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {}

GlibEventLoop::~GlibEventLoop() {
    // Removing a source also runs its destroy notify, which deletes the TimerTask.
    for (const TimerId id : std::exchange(timers_, {})) {
        g_source_remove(static_cast<guint>(id));
    }
    {
        const std::lock_guard lock(posted_mutex_);
        if (posted_source_ != 0) {
            g_source_remove(posted_source_);
        }
    }
    g_main_loop_unref(loop_);
}

int GlibEventLoop::run() {
    // Quitting a loop that is not running leaves no trace in GLib, so an exit asked for earlier is
    // caught here.
    if (!exit_code_) {
        g_main_loop_run(loop_);
    }
    return exit_code_.value_or(0);
}

void GlibEventLoop::post(std::function<void()> task) {
    const std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(task));
    if (posted_source_ == 0) {
        posted_source_ = g_idle_add(run_posted, this);
    }
}

gboolean GlibEventLoop::run_posted(gpointer self) {
    auto* loop = static_cast<GlibEventLoop*>(self);
    std::deque<std::function<void()>> batch;
    {
        // The tasks run outside the lock, so they can call post themselves; the cleared id makes
        // that post schedule a new source.
        const std::lock_guard lock(loop->posted_mutex_);
        batch.swap(loop->posted_);
        loop->posted_source_ = 0;
    }
    // Work posted while this batch runs gets a new turn of the loop.
    for (auto& task : batch) {
        task();
    }
    return G_SOURCE_REMOVE;
}

TimerId GlibEventLoop::start_timer(std::chrono::milliseconds delay, bool repeating,
                                   std::function<void()> task) {
    auto* timer = new TimerTask{this, 0, repeating, std::move(task)};
    const guint interval = delay.count() <= 0 ? 0 : static_cast<guint>(delay.count());
    const guint source =
        g_timeout_add_full(G_PRIORITY_DEFAULT, interval, run_timer, timer,
                           [](gpointer data) { delete static_cast<TimerTask*>(data); });
    timer->id = source;
    timers_.insert(source);
    return source;
}

gboolean GlibEventLoop::run_timer(gpointer data) {
    auto* timer = static_cast<TimerTask*>(data);
    GlibEventLoop* loop = timer->loop;
    const TimerId id = timer->id;
    if (!timer->repeating) {
        // Ended before it runs, so that its task may start other timers or cancel it freely.
        loop->timers_.erase(id);
        timer->task();
        return G_SOURCE_REMOVE;
    }
    // Keep the task alive even when it cancels its own timer.
    auto task = timer->task;
    task();
    // A task that cancelled its own timer has taken the id out of the set.
    return loop->timers_.contains(id) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void GlibEventLoop::cancel_timer(TimerId id) {
    if (timers_.erase(id) != 0) {
        g_source_remove(static_cast<guint>(id));
    }
}

void GlibEventLoop::request_exit(int code) {
    // The first exit code wins; later requests only quit again.
    if (!exit_code_) {
        exit_code_ = code;
    }
    g_main_loop_quit(loop_);
}

} // namespace quillarby::desktop::linux_host
