#pragma once
// Stops the sidecar when the desktop program that started it is gone.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <sys/types.h>

namespace quillarby::sidecar {

/// True while a process with this id exists (a process we may not signal still exists).
bool process_exists(pid_t pid);

/// Checks the host process once per interval and calls `on_gone` once when it has ended.
class HostWatch {
public:
    using ExistsCheck = std::function<bool(pid_t)>;

    HostWatch(boost::asio::any_io_executor executor, pid_t host_pid, std::function<void()> on_gone,
              std::chrono::milliseconds interval = std::chrono::seconds(1),
              ExistsCheck exists = process_exists);

    void start();
    void cancel();

private:
    void schedule();

    boost::asio::steady_timer timer_;
    pid_t host_pid_;
    std::function<void()> on_gone_;
    std::chrono::milliseconds interval_;
    ExistsCheck exists_;
};

} // namespace quillarby::sidecar
