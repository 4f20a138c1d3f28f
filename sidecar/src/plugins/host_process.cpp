#include "plugins/host_process.h"

#include "store/descriptor.h"

#include <algorithm>
#include <cerrno>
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

/// Starts the keeper of the run whose process group is `group`: a process in that group that
/// waits on the lifeline's read end and, when the stand-in is gone (killed outright, so that
/// nothing else could end the run; every end of the lifeline's write end is then closed), kills
/// the whole group. The run's first process dies with the stand-in by itself, but what it started
/// (a Windows program's processes under wine) would otherwise live on. Answers the keeper's id,
/// or -1 when it could not be started.
pid_t start_keeper(pid_t group, int lifeline) {
    const pid_t keeper = fork();
    if (keeper != 0) {
        return keeper;
    }
    // In the child of a threaded process: async-signal-safe calls only.
    if (setpgid(0, group) != 0) {
        _exit(0); // the run is over already
    }
    dup2(lifeline, 0);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
    }
    // Nothing of the server stays open here: above all no copy of the lifeline's write end.
    syscall(SYS_close_range, 3U, ~0U, 0U);
    char byte = 0;
    while (read(0, &byte, 1) < 0 && errno == EINTR) {
    }
    kill(-group, SIGKILL);
    _exit(0);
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
    // Held open by this process alone while the run lasts: its end tells the run's keeper that
    // the stand-in is gone (see start_keeper).
    int lifeline[2] = {-1, -1};
    if (::pipe2(lifeline, O_CLOEXEC) != 0) {
        return {};
    }
    const Descriptor lifeline_read(lifeline[0]);
    Descriptor lifeline_write(lifeline[1]);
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
    const pid_t keeper = start_keeper(pid, lifeline_read.get());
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

    // The run is over: its keeper goes before the lifeline closes, so it ends nothing.
    if (keeper > 0) {
        kill(keeper, SIGKILL);
        waitpid(keeper, &status, 0);
    }
    lock.lock();
    if (stopping_) {
        // Killed by the stop (perhaps seen as a plain signal): whatever it did is cut short.
        end = {ProcessEnd::Kind::stopped, 0};
    }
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
