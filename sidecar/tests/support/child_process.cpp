/*
 * Runs a program for a test and follows it to its end within time limits. The constructor spawns
 * the child and keeps its pid and the read end of a pipe. read_line cuts lines out of bytes
 * gathered in pending_, while wait collects the exit status and sets reaped_, which tells the
 * destructor whether a process is left to kill. environment_with prepares an environment to pass
 * in, and named_process_ends watches a process known only from a pid file through /proc, because
 * waitpid works only on one's own children.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quillarby::sidecar::testing {

namespace {

// The result points into `texts`, which must outlive it unchanged. The closing null marks the end
// of the list for posix_spawn.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (const auto& text : texts) {
        result.push_back(const_cast<char*>(text.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, bool capture_stdout) {
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture_stdout) {
        // Close-on-exec keeps both original descriptors out of the child; the duplicate made on
        // its standard output does not inherit the flag and stays open.
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    }
    auto args = pointers(argv);
    auto envp = pointers(env);
    const int rc =
        posix_spawn(&pid_, argv.at(0).c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end, or read_line would not see end of output after the child
    // exits.
    if (capture_stdout) {
        ::close(pipe_fds[1]);
        stdout_fd_ = pipe_fds[0];
    }
    // posix_spawn returns the error number itself instead of setting errno.
    if (rc != 0) {
        throw std::runtime_error("posix_spawn " + argv.at(0) + ": " + std::strerror(rc));
    }
}

ChildProcess::~ChildProcess() {
    // Once wait has collected the child, the system may give its pid to another process, so it
    // must not be signalled here.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_fd_ >= 0) {
        ::close(stdout_fd_);
    }
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Buffered lines go first, even with a zero timeout: if one read brings "ab\ncd\n", this
        // call returns "ab" and the next returns "cd" without touching the pipe.
        if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || stdout_fd_ < 0) {
            return std::nullopt;
        }
        pollfd poll_fd{stdout_fd_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check above.
        if (::poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(stdout_fd_, buffer, sizeof buffer);
        // Zero means end of output; an unterminated last piece stays in pending_ and is not
        // returned.
        if (n <= 0) {
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

void ChildProcess::signal(int signal_number) {
    ::kill(pid_, signal_number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        // Checked before the deadline, so a zero timeout still polls once. The status is the raw
        // one: on Linux exit(3) gives 768, which WEXITSTATUS turns back into 3.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> environment_with(const std::vector<std::string>& add,
                                          const std::vector<std::string>& drop) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool dropped = false;
        for (const auto& d : drop) {
            dropped = dropped || d == name;
        }
        // A variable that `add` sets loses its inherited entry: adding "HOME=/tmp" removes
        // "HOME=/root", so the name does not appear with two values.
        for (const auto& a : add) {
            dropped = dropped || a.substr(0, a.find('=')) == name;
        }
        if (!dropped) {
            result.push_back(text);
        }
    }
    result.insert(result.end(), add.begin(), add.end());
    return result;
}

bool named_process_ends(const std::filesystem::path& pid_file, std::chrono::milliseconds timeout) {
    std::ifstream in(pid_file);
    pid_t pid = 0;
    if (!(in >> pid) || pid <= 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pid_text, name, state;
        // The file begins like "1234 (sleep) S". Failing to read it means the process is gone; Z
        // means it has ended and only waits for its parent to collect it.
        if (!(stat >> pid_text >> name >> state) || state == "Z") {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace quillarby::sidecar::testing
