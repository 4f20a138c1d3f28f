/*
 * Starts a helper program with pipes as its standard input and output, and blocks until it has
 * read the first line printed. After that the output pipe is closed and just the write end of the
 * input is kept. stop(), also called by the destructor, closes that end and waits for the process.
 */
#include "test_server_process.h"

#include <array>
#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace quillarby::desktop::testing {
namespace {

// The pipe's ends; closes what is still open.
struct Pipe {
    std::array<int, 2> ends{-1, -1};
    Pipe() {
        if (::pipe(ends.data()) != 0) {
            throw std::runtime_error("cannot create a pipe");
        }
    }
    ~Pipe() {
        for (int end : ends) {
            if (end >= 0) {
                ::close(end);
            }
        }
    }
    // Hands the descriptor to the caller and leaves -1, so the destructor does not close it again.
    // After a failed spawn nothing has been taken, and all four ends are closed.
    int take(int index) { return std::exchange(ends[index], -1); }
};

// Stops at a newline, at the end of the stream or on an error, so a server that dies silently
// gives an empty line.
std::string read_line(int descriptor) {
    std::string line;
    char byte = 0;
    while (::read(descriptor, &byte, 1) == 1 && byte != '\n') {
        line += byte;
    }
    return line;
}

} // namespace

TestServerProcess::TestServerProcess(const std::vector<std::string>& arguments,
                                     bool terminate_on_stop)
    : terminate_on_stop_(terminate_on_stop) {
    if (arguments.empty()) {
        throw std::invalid_argument("a test server needs a program");
    }
    Pipe input;
    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], STDOUT_FILENO);
    // If the child kept this write end, closing ours in stop() would not give it an end of input.
    posix_spawn_file_actions_addclose(&actions, input.ends[1]);
    posix_spawn_file_actions_addclose(&actions, output.ends[0]);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid_, arguments[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start the test server " + arguments[0]);
    }
    input_ = input.take(1);
    // Our copy of the output's write end must go, or the read below never sees the end of a
    // server that died before its first line.
    ::close(output.take(1));
    const int from_server = output.take(0);
    first_line_ = read_line(from_server);
    ::close(from_server);
}

TestServerProcess::~TestServerProcess() {
    stop();
}

// The input is closed before waiting, so a server that reads until its end can finish. Both fields
// become -1, which makes a second call do nothing.
void TestServerProcess::stop() {
    if (input_ >= 0) {
        ::close(std::exchange(input_, -1));
    }
    if (pid_ > 0) {
        if (terminate_on_stop_) {
            ::kill(pid_, SIGTERM);
        }
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
    }
}

} // namespace quillarby::desktop::testing
