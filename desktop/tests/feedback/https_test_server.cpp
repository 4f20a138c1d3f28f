#include "https_test_server.h"

#include <array>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillarby::desktop::feedback::testing {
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

HttpsTestServer::HttpsTestServer(const std::string& answer) {
    answer_with(answer);
    Pipe input;
    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, input.ends[1]);
    posix_spawn_file_actions_addclose(&actions, output.ends[0]);
    const std::string folder = folder_.path().string();
    std::array<const char*, 5> argv{QUILLARBY_PYTHON, QUILLARBY_HTTPS_TEST_SERVER,
                                    QUILLARBY_OPENSSL, folder.c_str(), nullptr};
    const int spawned = posix_spawn(&pid_, QUILLARBY_PYTHON, &actions, nullptr,
                                    const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start the HTTPS test server");
    }
    input_ = input.take(1);
    const int from_server = output.take(0);
    const auto line = read_line(from_server);
    ::close(from_server);
    if (!line.starts_with("port ")) {
        stop();
        throw std::runtime_error("the HTTPS test server did not start: '" + line + "'");
    }
    port_ = std::stoi(line.substr(5));
}

HttpsTestServer::~HttpsTestServer() {
    stop();
}

void HttpsTestServer::stop() {
    if (input_ >= 0) {
        ::close(std::exchange(input_, -1));
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
    }
}

void HttpsTestServer::answer_with(const std::string& answer) {
    std::ofstream(folder_.path() / "answer", std::ios::trunc) << answer;
}

std::string HttpsTestServer::endpoint() const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/feedback";
}

std::vector<nlohmann::json> HttpsTestServer::requests() const {
    std::vector<nlohmann::json> received;
    std::ifstream records(folder_.path() / "requests.jsonl");
    for (std::string line; std::getline(records, line);) {
        received.push_back(nlohmann::json::parse(line));
    }
    return received;
}

} // namespace quillarby::desktop::feedback::testing
