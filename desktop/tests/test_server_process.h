#pragma once
// A test server run as a child process: it writes one line to standard output once it is ready and
// runs until its standard input closes. Stopping closes that input, optionally sends SIGTERM, and
// waits for the child.

#include <string>
#include <sys/types.h>
#include <vector>

namespace quillarby::desktop::testing {

class TestServerProcess {
public:
    /// Starts `arguments[0]` with the arguments and reads its first line; throws when it cannot
    /// start. `terminate_on_stop`: send SIGTERM after closing its input.
    TestServerProcess(const std::vector<std::string>& arguments, bool terminate_on_stop);
    ~TestServerProcess();
    TestServerProcess(const TestServerProcess&) = delete;
    TestServerProcess& operator=(const TestServerProcess&) = delete;

    /// The line the server wrote when it was ready (without its newline).
    const std::string& first_line() const { return first_line_; }
    void stop();

private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool terminate_on_stop_ = false;
    std::string first_line_;
};

} // namespace quillarby::desktop::testing
