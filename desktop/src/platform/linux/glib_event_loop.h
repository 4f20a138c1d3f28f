#pragma once
// The UI thread's event loop on Linux: GLib's main loop on the default main context (GTK's).
// Posted work runs in the order it was posted, from one idle source; timers are timeout sources.

#include "platform.h"

#include <deque>
#include <functional>
#include <glib.h>
#include <mutex>
#include <optional>
#include <set>

namespace quillarby::desktop::linux_host {

class GlibEventLoop final : public EventLoop {
public:
    GlibEventLoop();
    ~GlibEventLoop() override;
    GlibEventLoop(const GlibEventLoop&) = delete;
    GlibEventLoop& operator=(const GlibEventLoop&) = delete;

    /// Runs the loop on the calling thread (the UI thread) until `request_exit`; answers the
    /// code that was asked for.
    int run();

    void post(std::function<void()> task) override;
    TimerId start_timer(std::chrono::milliseconds delay, bool repeating,
                        std::function<void()> task) override;
    void cancel_timer(TimerId id) override;
    void request_exit(int code) override;

private:
    struct TimerTask;
    static gboolean run_posted(gpointer self);
    static gboolean run_timer(gpointer data);

    GMainLoop* loop_;
    std::mutex posted_mutex_;
    std::deque<std::function<void()>> posted_;
    /// The idle source that runs the posted work, while one is scheduled.
    guint posted_source_ = 0;
    /// Timers that have not ended (UI thread only).
    std::set<TimerId> timers_;
    std::optional<int> exit_code_;
};

} // namespace quillarby::desktop::linux_host
