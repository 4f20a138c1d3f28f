#include "update_test_server.h"

#include <array>
#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillarby::desktop::updater::testing {
namespace {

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
    int take(int index) { return std::exchange(ends[index], -1); }
};

std::string read_line(int descriptor) {
    std::string line;
    char byte = 0;
    while (::read(descriptor, &byte, 1) == 1 && byte != '\n') {
        line += byte;
    }
    return line;
}

} // namespace

UpdateTestServer::UpdateTestServer() {
    Pipe input;
    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, input.ends[1]);
    posix_spawn_file_actions_addclose(&actions, output.ends[0]);
    const std::string folder = certificates_.path().string();
    const std::string served = served_.path().string();
    std::array<const char*, 6> argv{QUILLARBY_PYTHON,  QUILLARBY_UPDATE_TEST_SERVER,
                                    QUILLARBY_OPENSSL, folder.c_str(),
                                    served.c_str(),    nullptr};
    const int spawned = posix_spawn(&pid_, QUILLARBY_PYTHON, &actions, nullptr,
                                    const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start the update test server");
    }
    input_ = input.take(1);
    const int from_server = output.take(0);
    const auto line = read_line(from_server);
    ::close(from_server);
    ports_ = nlohmann::json::parse(line, nullptr, false);
    if (!ports_.is_object() || !ports_.contains("main")) {
        stop();
        throw std::runtime_error("the update test server did not start: '" + line + "'");
    }
}

UpdateTestServer::~UpdateTestServer() {
    stop();
}

void UpdateTestServer::stop() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

std::string UpdateTestServer::url(const std::string& path, const std::string& server) const {
    const std::string scheme = server == "plain" ? "http" : "https";
    return scheme + "://127.0.0.1:" + std::to_string(ports_.at(server).get<int>()) + path;
}

} // namespace quillarby::desktop::updater::testing
