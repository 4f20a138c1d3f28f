/*
 * Starts the sidecar as a child process, reports its output and exit as events, and stops it with
 * its descendants. spawn() builds the pipes and environment, forks, and waits until the child has
 * either replaced itself with the executable or sent back an error number. It then returns a
 * handle and an event reader that share one ProcessRecord. That record decides when the child is
 * reaped: normally once the exit has been reported and the handle released, or at the end of a
 * tree kill. Handle and reader may sit on different threads, so its changing state is guarded by a
 * mutex.
 */
#include "posix_process.h"

#include "sidecar/sidecar_environment.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <linux/close_range.h>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace quillarby::desktop::posix {
namespace {

using sidecar::ExitRecord;

// Sets the pace of the group check after a tree kill, and of exit checks where no pidfd is
// available.
constexpr std::chrono::milliseconds exit_poll_interval{10};
constexpr int group_end_checks = 200; // with the interval above: at most two seconds

// Sole owner of a descriptor; -1 means it holds none. Moving leaves the source at -1, so a
// descriptor is closed once.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

/// A close-on-exec descriptor numbered 3 or above, so that placing the child's standard streams
/// on 0, 1 and 2 never overwrites another pipe end.
int above_standard_streams(int fd) {
    // A pipe end already at its target number would also make dup2 do nothing, leaving
    // close-on-exec set and the stream closed at exec.
    if (fd > 2) {
        return fd;
    }
    // Takes the lowest free number from 3 up: 1 becomes 3 if 3 is free. On failure this is -1,
    // which make_pipe checks for.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

Result<Pipe> make_pipe() {
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
        return failure(os_error_text(errno));
    }
    // Both ends are owned before the check, so if one could not be moved, the other is still
    // closed.
    Pipe pipe{UniqueFd(above_standard_streams(fds[0])), UniqueFd(above_standard_streams(fds[1]))};
    if (!pipe.read_end.valid() || !pipe.write_end.valid()) {
        // The close after a failed fcntl may have changed errno, so a fixed code is used.
        return failure(os_error_text(EMFILE));
    }
    return pipe;
}

// si_status holds the exit code or the signal number, depending on si_code. A child that exits
// with 3 gives {3, none}; one ended by SIGKILL gives {none, 9}.
std::optional<ExitRecord> exit_record_of(const siginfo_t& info) {
    if (info.si_pid == 0) {
        return std::nullopt;
    }
    if (info.si_code == CLD_EXITED) {
        return ExitRecord{info.si_status, std::nullopt};
    }
    return ExitRecord{std::nullopt, info.si_status};
}

/// True while a process of `group` runs. Ended members whose new parent has not collected them
/// yet (zombies) do not count.
bool group_has_live_member(pid_t group) {
    // Signal 0 only tests that the group exists. Zombies keep it existing, so success still needs
    // the look through /proc below.
    if (::kill(-group, 0) != 0) {
        return false;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().native();
        // Only the all-digit names in /proc are processes.
        if (name.empty() || !std::ranges::all_of(name, ::isdigit)) {
            continue;
        }
        std::ifstream stat_file(entry.path() / "stat");
        std::string stat;
        std::getline(stat_file, stat);
        // "pid (name) state ppid pgrp ...": the name may hold anything, so read after its end.
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) {
            continue;
        }
        // For "42 (a) b) S 1 40 ..." the last ')' ends the name, leaving " S 1 40 ...": state S,
        // parent 1, group 40.
        std::istringstream fields(stat.substr(name_end + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t member_group = 0;
        if (fields >> state >> parent >> member_group && member_group == group && state != 'Z' &&
            state != 'X') {
            return true;
        }
    }
    return false;
}

/// The process's lifetime as both its handle and its event reader see it. The process is reaped
/// only when it has ended and its handle is gone (or the tree kill is over), so while a handle
/// exists the process id, which is also the group id, stays reserved.
class ProcessRecord {
public:
    ProcessRecord(pid_t pid, UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}
    // Covers the case where the event reader goes before it has reported the exit. The check does
    // not wait, so a child still running is left running and is not reaped here.
    ~ProcessRecord() {
        const std::lock_guard lock(mutex_);
        if (status_locked(false)) {
            reap_locked();
        }
    }

    pid_t pid() const { return pid_; }
    int pidfd() const { return pidfd_.get(); }

    /// The exit record once the process has ended, without reaping it.
    std::optional<ExitRecord> exit_status(bool wait) {
        const std::lock_guard lock(mutex_);
        return status_locked(wait);
    }

    /// The event reader has reported the exit.
    void exit_reported() {
        const std::lock_guard lock(mutex_);
        exit_reported_ = true;
        if (handle_released_) {
            reap_locked();
        }
    }

    // Counterpart of exit_reported(): whichever of the two comes second reaps the process.
    // Releasing the handle does not stop the child.
    void release_handle() {
        const std::lock_guard lock(mutex_);
        handle_released_ = true;
        if (exit_reported_) {
            reap_locked();
        }
    }

    // Kills the whole group, waits for the leader to end, reaps it, then waits for the rest of the
    // group. True also when the process was already reaped; false when the signal could not be
    // sent.
    bool kill_tree() {
        {
            // The lock spans both the check and the signal. Otherwise another thread could reap in
            // between, and the freed id might already name a different group.
            const std::lock_guard lock(mutex_);
            if (reaped_) {
                return true;
            }
            if (::kill(-pid_, SIGKILL) != 0) {
                return false;
            }
        }
        // Called without the lock: without a pidfd it goes through exit_status(), which takes the
        // same mutex and would deadlock.
        wait_for_exit();
        {
            const std::lock_guard lock(mutex_);
            // The status must be stored before reaping. Afterwards waitid no longer finds the
            // child, and the event reader would have no exit record to report.
            status_locked(true);
            reap_locked();
        }
        wait_for_group_end();
        return true;
    }

    // Signals the child alone, not its group, and does not wait. The exit still arrives through
    // the event reader.
    void kill_leader() {
        const std::lock_guard lock(mutex_);
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
        }
    }

private:
    // The caller holds mutex_. Once known, the status is kept and answered from memory, also after
    // reaping.
    std::optional<ExitRecord> status_locked(bool wait) {
        if (status_ || reaped_) {
            return status_;
        }
        siginfo_t info{};
        // WNOWAIT leaves the ended process as a zombie, which keeps its id reserved. With WNOHANG
        // and a child still running, waitid succeeds with si_pid 0, which exit_record_of turns
        // into "no record yet".
        const int flags = WEXITED | WNOWAIT | (wait ? 0 : WNOHANG);
        int result = 0;
        do {
            result = ::waitid(P_PID, static_cast<id_t>(pid_), &info, flags);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            status_ = exit_record_of(info);
        }
        return status_;
    }

    // The caller holds mutex_ and knows that the process has ended; otherwise this would block
    // with the lock held. Without WNOWAIT the wait collects the zombie, and from then on the id
    // may be reused, so no signal may be sent to it unless reaped_ is checked first.
    void reap_locked() {
        if (reaped_) {
            return;
        }
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED) != 0 && errno == EINTR) {
        }
        reaped_ = true;
    }

    void wait_for_exit() {
        if (pidfd_.valid()) {
            // A pidfd becomes readable when its process ends, so this sleeps without a timeout and
            // collects nothing.
            pollfd ended{pidfd_.get(), POLLIN, 0};
            while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
            }
            return;
        }
        while (!exit_status(false)) {
            std::this_thread::sleep_for(exit_poll_interval);
        }
    }

    /// Waits (briefly) until no process of the group runs any more, killing late-comers that
    /// were forked while the first kill was delivered.
    void wait_for_group_end() const {
        for (int check = 0; check < group_end_checks; ++check) {
            if (!group_has_live_member(pid_)) {
                return;
            }
            ::kill(-pid_, SIGKILL);
            std::this_thread::sleep_for(exit_poll_interval);
        }
    }

    // Guards status_ and the three flags. pid_ and pidfd_ are const and are read without it.
    std::mutex mutex_;
    const pid_t pid_;
    const UniqueFd pidfd_;
    std::optional<ExitRecord> status_;
    bool exit_reported_ = false;
    bool handle_released_ = false;
    bool reaped_ = false;
};

// The descriptor is what gets hashed and executed. The path only serves as the program name in
// argv, so replacing the file at that path does not change what runs.
class PosixExecutableFile final : public sidecar::ExecutableFile {
public:
    explicit PosixExecutableFile(UniqueFd fd, std::filesystem::path path)
        : fd_(std::move(fd)), path_(std::move(path)) {}

    // Moves the descriptor's offset, which does not matter to a later spawn(): exec loads the file
    // from its start whatever the offset.
    Result<std::size_t> read(std::span<std::byte> buffer) override {
        for (;;) {
            const ssize_t count = ::read(fd_.get(), buffer.data(), buffer.size());
            if (count >= 0) {
                return static_cast<std::size_t>(count);
            }
            if (errno != EINTR) {
                return failure(os_error_text(errno));
            }
        }
    }

    int fd() const { return fd_.get(); }
    const std::filesystem::path& path() const { return path_; }

private:
    UniqueFd fd_;
    std::filesystem::path path_;
};

class PosixChildProcess final : public sidecar::ChildProcess {
public:
    PosixChildProcess(std::shared_ptr<ProcessRecord> record, UniqueFd stdin_write)
        : record_(std::move(record)), stdin_write_(std::move(stdin_write)) {}
    // Closes the child's standard input first, so that a child reading it sees the end of input,
    // then gives up the claim on the process id. It does not kill the child.
    ~PosixChildProcess() override {
        stdin_write_.reset();
        record_->release_handle();
    }
    PosixChildProcess(const PosixChildProcess&) = delete;
    PosixChildProcess& operator=(const PosixChildProcess&) = delete;

    std::uint32_t id() const override { return static_cast<std::uint32_t>(record_->pid()); }
    bool kill_tree() override { return record_->kill_tree(); }
    void kill() override { record_->kill_leader(); }

private:
    std::shared_ptr<ProcessRecord> record_;
    // Nothing is written to it here. Holding it open keeps the child's standard input from ending
    // while the handle exists.
    UniqueFd stdin_write_;
};

/// Reads the child's two output pipes line by line and watches for its end, all on the thread
/// that asks for the next event.
class PosixProcessEvents final : public sidecar::ProcessEvents {
public:
    PosixProcessEvents(std::shared_ptr<ProcessRecord> record, UniqueFd stdout_read,
                       UniqueFd stderr_read)
        : record_(std::move(record)) {
        output_.fd = std::move(stdout_read);
        errors_.fd = std::move(stderr_read);
        errors_.is_error_output = true;
    }

    // Blocks until there is an event. Output queued before the exit comes out first, then the exit
    // record, and after that each call returns EndOfEvents.
    sidecar::ProcessEvent next() override {
        while (pending_.empty()) {
            if (exit_reported_) {
                return sidecar::EndOfEvents{};
            }
            wait_for_activity();
        }
        sidecar::ProcessEvent event = std::move(pending_.front());
        pending_.pop_front();
        return event;
    }

private:
    struct Stream {
        UniqueFd fd;
        std::string partial_line;
        bool is_error_output = false;
    };

    void wait_for_activity() {
        // Two streams and the pidfd at most. A closed stream is left out, since its end of file
        // would otherwise wake poll again and again.
        std::array<pollfd, 3> watched{};
        std::size_t count = 0;
        for (Stream* stream : {&output_, &errors_}) {
            if (stream->fd.valid()) {
                watched[count++] = pollfd{stream->fd.get(), POLLIN, 0};
            }
        }
        const bool has_pidfd = record_->pidfd() >= 0;
        if (has_pidfd) {
            watched[count++] = pollfd{record_->pidfd(), POLLIN, 0};
        }
        // Without a pidfd nothing signals the exit, so poll wakes every 10 ms for the check below.
        const int timeout_ms = has_pidfd ? -1 : static_cast<int>(exit_poll_interval.count());
        if (::poll(watched.data(), count, timeout_ms) < 0) {
            if (errno != EINTR) {
                pending_.push_back(sidecar::ReadFailure{os_error_text(errno)});
                finish(record_->exit_status(true));
            }
            return;
        }
        // Both are read whichever descriptor woke poll; an empty pipe returns at once because the
        // read ends are non-blocking.
        read_available(output_);
        read_available(errors_);
        // The child may have written more between the reads above and this check, so finish()
        // reads both pipes once more.
        if (const std::optional<ExitRecord> exit = record_->exit_status(false)) {
            finish(exit);
        }
    }

    /// Everything the child wrote before it ended is in the pipes: take it, then report the end.
    void finish(std::optional<ExitRecord> exit) {
        // Does not wait for end of file: a descendant may still hold a write end open after the
        // child is gone. What is there is read, an unfinished line is passed on, and the stream is
        // closed.
        for (Stream* stream : {&output_, &errors_}) {
            read_available(*stream);
            flush_partial_line(*stream);
            stream->fd.reset();
        }
        // An empty record stands in when the exit status could not be obtained.
        pending_.push_back(exit.value_or(ExitRecord{}));
        exit_reported_ = true;
        // From here the process may be reaped, at once if the handle is already released.
        record_->exit_reported();
    }

    // Reads until the pipe is empty, ended or failed. This relies on the O_NONBLOCK that spawn()
    // sets; a blocking read would hang on one quiet stream and starve the other.
    void read_available(Stream& stream) {
        std::array<char, 4096> buffer{};
        while (stream.fd.valid()) {
            const ssize_t count = ::read(stream.fd.get(), buffer.data(), buffer.size());
            if (count > 0) {
                take_lines(stream,
                           std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            } else if (count == 0) {
                flush_partial_line(stream);
                stream.fd.reset();
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            } else if (errno != EINTR) {
                pending_.push_back(sidecar::ReadFailure{os_error_text(errno)});
                flush_partial_line(stream);
                stream.fd.reset();
            }
        }
    }

    // Keeps the newline in each line and holds back the unfinished rest. With "ab" held, the bytes
    // "c\nde\nf" give "abc\n" and "de\n", and "f" waits for the next read.
    void take_lines(Stream& stream, std::string_view bytes) {
        stream.partial_line.append(bytes);
        std::size_t line_end = 0;
        while ((line_end = stream.partial_line.find('\n')) != std::string::npos) {
            push_line(stream, stream.partial_line.substr(0, line_end + 1));
            stream.partial_line.erase(0, line_end + 1);
        }
    }

    void flush_partial_line(Stream& stream) {
        if (!stream.partial_line.empty()) {
            push_line(stream, std::move(stream.partial_line));
            // A moved-from string has no defined content, so it is emptied explicitly before it
            // collects again.
            stream.partial_line.clear();
        }
    }

    void push_line(const Stream& stream, std::string line) {
        if (stream.is_error_output) {
            pending_.push_back(sidecar::ErrorOutput{std::move(line)});
        } else {
            pending_.push_back(sidecar::StandardOutput{std::move(line)});
        }
    }

    std::shared_ptr<ProcessRecord> record_;
    Stream output_;
    Stream errors_;
    // One wake-up can yield many lines, while next() hands out one event per call.
    std::deque<sidecar::ProcessEvent> pending_;
    bool exit_reported_ = false;
};

/// In the forked child: only async-signal-safe calls until the executable replaces the process.
[[noreturn]] void become_sidecar(int executable_fd, const Pipe& input, const Pipe& output,
                                 const Pipe& errors, int exec_error_fd, char* const* argv,
                                 char* const* envp) {
    ::setpgid(0, 0);
    ::dup2(input.read_end.get(), STDIN_FILENO);
    ::dup2(output.write_end.get(), STDOUT_FILENO);
    ::dup2(errors.write_end.get(), STDERR_FILENO);
    // Blocked and ignored signals survive exec, so both are put back to their defaults for the
    // sidecar.
    sigset_t no_signals;
    sigemptyset(&no_signals);
    ::sigprocmask(SIG_SETMASK, &no_signals, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // Descriptors the desktop program opened without close-on-exec stay out of the sidecar.
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    ::fexecve(executable_fd, argv, envp);
    // fexecve returns only when it fails.
    int error_number = errno;
    if (error_number == ENOENT) {
        // A script: its interpreter reads it through /proc/self/fd, which a close-on-exec
        // descriptor no longer names once the exec has begun. Start it from a copy of the same
        // descriptor that stays open for the interpreter, so it still runs the file that was
        // checked.
        const int inherited = ::fcntl(executable_fd, F_DUPFD, 3);
        if (inherited >= 0) {
            ::fexecve(inherited, argv, envp);
            error_number = errno;
        }
    }
    // Tells the parent why the start failed. _exit skips the exit handlers and stream buffers
    // copied from the desktop program, which must not run a second time here.
    [[maybe_unused]] const ssize_t written =
        ::write(exec_error_fd, &error_number, sizeof error_number);
    ::_exit(127);
}

/// The child's start error, or 0 once it runs the sidecar (the pipe closes on exec).
int read_exec_error(int fd) {
    int error_number = 0;
    std::size_t received = 0;
    while (received < sizeof error_number) {
        const ssize_t count = ::read(fd, reinterpret_cast<char*>(&error_number) + received,
                                     sizeof error_number - received);
        // End of file with nothing received means that exec closed the write end, so the sidecar
        // runs. This needs the parent's own copy closed beforehand, or the read would never end.
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        received += static_cast<std::size_t>(count);
    }
    return received == sizeof error_number ? error_number : 0;
}

} // namespace

std::string os_error_text(int error_number) {
    std::array<char, 256> buffer{};
    // The GNU form of strerror_r returns the message, which need not be in `buffer`. Code 2 gives
    // "No such file or directory (os error 2)".
    const char* message = ::strerror_r(error_number, buffer.data(), buffer.size());
    return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

Result<std::filesystem::path> current_executable() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return failure(os_error_text(error.value()));
    }
    return path;
}

std::uint32_t current_process_id() {
    return static_cast<std::uint32_t>(::getpid());
}

Result<std::unique_ptr<sidecar::ExecutableFile>>
PosixProcessLauncher::open_executable(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return failure(os_error_text(errno));
    }
    return std::unique_ptr<sidecar::ExecutableFile>(
        std::make_unique<PosixExecutableFile>(UniqueFd(fd), path));
}

Result<sidecar::SpawnedChild>
PosixProcessLauncher::spawn(sidecar::ExecutableFile& file,
                            const sidecar::EnvironmentAdditions& additions) {
    // Only a file opened by this launcher has a descriptor to execute; another implementation is
    // refused with EBADF.
    auto* executable = dynamic_cast<PosixExecutableFile*>(&file);
    if (executable == nullptr) {
        return failure(os_error_text(EBADF));
    }

    // Environment and arguments are built before the fork, because the child may not allocate
    // memory: another thread could have held the allocator's lock at that moment.
    std::vector<std::string> inherited;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        inherited.emplace_back(*entry);
    }
    std::vector<std::string> environment = sidecar::merge_environment(inherited, additions);
    // Points into the strings of `environment`, which must stay unchanged until the child has its
    // copy.
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = executable->path().native();
    std::array<char*, 2> argv{program.data(), nullptr};

    Result<Pipe> input = make_pipe();
    Result<Pipe> output = make_pipe();
    Result<Pipe> errors = make_pipe();
    Result<Pipe> exec_error = make_pipe();
    for (const Result<Pipe>* pipe : {&input, &output, &errors, &exec_error}) {
        if (!pipe->has_value()) {
            return failure(pipe->error());
        }
    }

    const pid_t pid = ::fork();
    if (pid < 0) {
        return failure(os_error_text(errno));
    }
    if (pid == 0) {
        become_sidecar(executable->fd(), input.value(), output.value(), errors.value(),
                       exec_error.value().write_end.get(), argv.data(), envp.data());
    }
    // Also from here, so that the group exists before anyone can try to kill it.
    ::setpgid(pid, pid);
    // The parent drops the child's ends. With a write end still open here, the output pipes would
    // not reach end of file.
    input.value().read_end.reset();
    output.value().write_end.reset();
    errors.value().write_end.reset();
    exec_error.value().write_end.reset();
    if (const int error_number = read_exec_error(exec_error.value().read_end.get())) {
        // No ProcessRecord exists yet, so the failed child is collected here and leaves no zombie.
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED) != 0 && errno == EINTR) {
        }
        return failure(os_error_text(error_number));
    }

    // Where the kernel has no pidfd_open this holds -1, and the record falls back to checking at
    // intervals. The child is not reaped yet, so the id still means this process.
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    // Only the parent's read ends become non-blocking. The child's write ends keep blocking, as
    // programs expect of their standard output.
    for (const Pipe* pipe : {&output.value(), &errors.value()}) {
        ::fcntl(pipe->read_end.get(), F_SETFL, O_NONBLOCK);
    }
    auto record = std::make_shared<ProcessRecord>(pid, std::move(pidfd));
    sidecar::SpawnedChild spawned;
    spawned.child = std::make_unique<PosixChildProcess>(record, std::move(input.value().write_end));
    spawned.events = std::make_unique<PosixProcessEvents>(
        record, std::move(output.value().read_end), std::move(errors.value().read_end));
    return spawned;
}

} // namespace quillarby::desktop::posix
