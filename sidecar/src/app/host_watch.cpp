/*
 * Polls for a process id with a timer that re-arms itself after each successful check, so the
 * chain ends once the process is missing or the wait is cancelled.
 */
#include "app/host_watch.h"

#include <cerrno>
#include <csignal>

namespace quillarby::sidecar {

bool process_exists(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

HostWatch::HostWatch(boost::asio::any_io_executor executor, pid_t host_pid,
                     std::function<void()> on_gone, std::chrono::milliseconds interval,
                     ExistsCheck exists)
    : timer_(std::move(executor)), host_pid_(host_pid), on_gone_(std::move(on_gone)),
      interval_(interval), exists_(std::move(exists)) {}

void HostWatch::start() {
    // A host that is already gone is reported from inside start(), without arming the timer.
    if (!exists_(host_pid_)) {
        on_gone_();
        return;
    }
    schedule();
}

void HostWatch::cancel() {
    timer_.cancel();
}

void HostWatch::schedule() {
    timer_.expires_after(interval_);
    timer_.async_wait([this](const boost::system::error_code& ec) {
        // A cancelled wait arrives with an error.
        if (ec) {
            return;
        }
        if (exists_(host_pid_)) {
            schedule();
        } else {
            on_gone_();
        }
    });
}

} // namespace quillarby::sidecar
