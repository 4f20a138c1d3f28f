#include "plugins/host_process.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quillarby::sidecar {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

/// The current environment with `overrides` replacing the variables they name; an override that
/// is a bare name ("DISPLAY") removes that variable.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
    std::vector<std::string> entries;
    const auto overridden = [&](const char* entry) {
        return std::any_of(overrides.begin(), overrides.end(), [&](const std::string& each) {
            const auto name = each.substr(0, each.find('=')) + "=";
            return std::strncmp(entry, name.c_str(), name.size()) == 0;
        });
    };
    for (char** each = environ; each != nullptr && *each != nullptr; ++each) {
        if (!overridden(*each)) {
            entries.emplace_back(*each);
        }
    }
    std::copy_if(overrides.begin(), overrides.end(), std::back_inserter(entries),
                 [](const std::string& each) { return each.find('=') != std::string::npos; });
    return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

BoundedProcesses::BoundedProcesses(std::size_t max_at_once)
    : max_at_once_(std::max<std::size_t>(1, max_at_once)) {}

BoundedProcesses::~BoundedProcesses() {
    stop();
}

ProcessEnd BoundedProcesses::run(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& env,
                                 const std::filesystem::path& log,
                                 std::chrono::milliseconds timeout) {
    if (argv.empty()) {
        return {};
    }
    auto arguments = argv;
    auto environment = environment_with(env);
    const auto argument_pointers = pointers_to(arguments);
    const auto environment_pointers = pointers_to(environment);
    const auto log_text = log.string();

    std::unique_lock lock(mutex_);
    slots_.wait(lock, [&] { return stopping_ || running_ < max_at_once_; });
    if (stopping_) {
        return {ProcessEnd::Kind::stopped, 0};
    }
    // Only async-signal-safe calls between fork and exec: the server has other threads.
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(log_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in >= 0) {
            dup2(in, 0);
        }
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        // Sockets and database files of the server stay with the server.
        syscall(SYS_close_range, 3U, ~0U, 0U);
        execve(argument_pointers[0], argument_pointers.data(), environment_pointers.data());
        _exit(127);
    }
    if (pid < 0) {
        return {};
    }
    setpgid(pid, pid);
    ++running_;
    groups_.insert(pid);
    lock.unlock();

    ProcessEnd end;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            if (done < 0) {
                end = {ProcessEnd::Kind::stopped, 0};
            } else if (WIFEXITED(status)) {
                end = {ProcessEnd::Kind::exited, WEXITSTATUS(status)};
            } else {
                end = {ProcessEnd::Kind::signalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
            }
            break;
        }
        bool stopping = false;
        {
            std::lock_guard guard(mutex_);
            stopping = stopping_;
        }
        if (stopping || std::chrono::steady_clock::now() >= deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            end = {stopping ? ProcessEnd::Kind::stopped : ProcessEnd::Kind::timed_out, 0};
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }

    lock.lock();
    groups_.erase(pid);
    --running_;
    lock.unlock();
    slots_.notify_one();
    return end;
}

void BoundedProcesses::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const pid_t group : groups_) {
        kill(-group, SIGKILL);
    }
    slots_.notify_all();
}

} // namespace quillarby::sidecar
