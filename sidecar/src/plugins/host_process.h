#pragma once
// Runs the plug-in host's processes for the stand-in: argv only (no shell), at most a few at
// once, each in a process group of its own that is killed on its time-out and when the runner
// stops (a Windows program under wine starts its children in the same group).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillarby::sidecar {

struct ProcessEnd {
    enum class Kind { exited, signalled, timed_out, not_started, stopped };
    Kind kind = Kind::not_started;
    /// The exit code (exited) or the signal number (signalled).
    int code = 0;
};

class BoundedProcesses {
public:
    explicit BoundedProcesses(std::size_t max_at_once);
    ~BoundedProcesses();
    BoundedProcesses(const BoundedProcesses&) = delete;
    BoundedProcesses& operator=(const BoundedProcesses&) = delete;

    /// Runs `argv` (argv[0] is the program's path) with the current environment plus `env`
    /// ("NAME=value" entries, replacing variables of those names; a bare "NAME" removes that
    /// variable); standard output and error go
    /// to `log`. Waits for a free slot first; kills the process group after `timeout`.
    ProcessEnd run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::filesystem::path& log, std::chrono::milliseconds timeout);

    /// Kills every running process group and refuses new runs.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable slots_;
    std::size_t max_at_once_;
    std::size_t running_ = 0;
    std::set<pid_t> groups_;
    bool stopping_ = false;
};

} // namespace quillarby::sidecar
