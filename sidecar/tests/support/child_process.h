#pragma once
// A child process for tests: started with posix_spawn and a given environment, its standard
// output readable line by line; killed on destruction if still running.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillarby::sidecar::testing {

class ChildProcess {
public:
    /// Starts `argv[0]` (a path) with exactly `env` ("NAME=value" entries). Standard output is
    /// piped to us when `capture_stdout`; standard error is inherited.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 bool capture_stdout = true);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    /// The next line of standard output without its line feed; nothing at end of output or when
    /// `timeout` passes first.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);

    /// Sends a signal.
    void signal(int signal_number);

    /// Waits for the exit; the wait status, or nothing when `timeout` passes first.
    std::optional<int> wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int stdout_fd_ = -1;
    std::string pending_;
    bool reaped_ = false;
};

/// Whether the process whose id `pid_file` holds (a process a test's fake program left behind)
/// is gone, or a zombie, within `timeout`; one still running then is killed. False also when the
/// file holds no id.
bool named_process_ends(const std::filesystem::path& pid_file, std::chrono::milliseconds timeout);

/// The current environment without the variables named in `drop`, plus `add`.
std::vector<std::string> environment_with(const std::vector<std::string>& add,
                                          const std::vector<std::string>& drop = {});

} // namespace quillarby::sidecar::testing
