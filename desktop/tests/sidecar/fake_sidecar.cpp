// A scripted stand-in for the sidecar process, started by the supervisor tests.
//
// It reads QUILLARBY_FAKE_SIDECAR_DIR (a folder the test prepared) and, for its n-th start:
// appends "<pid> <argc>" to `runs`, copies its raw environment to `environ.<n>` and runs line n
// of `script` (the last line for later starts). A line holds commands separated by " ; ":
//   out TEXT      writes TEXT and a line feed to standard output
//   err TEXT      writes TEXT and a line feed to standard error
//   grandchild    starts a process that stays in the group and sleeps; its id goes to
//                 `grandchild.<n>`
//   wait          sleeps until killed
//   exit N        ends with exit status N
// Without an exit command it ends with status 0.

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

/// Records this start and answers its number (1 for the first start).
int record_start(const std::string& dir, int argc) {
    const int fd = ::open((dir + "/runs").c_str(), O_RDWR | O_CREAT | O_APPEND, 0644);
    ::flock(fd, LOCK_EX);
    const std::string runs = read_file(dir + "/runs");
    const auto number = static_cast<int>(std::count(runs.begin(), runs.end(), '\n')) + 1;
    const std::string line = std::to_string(::getpid()) + " " + std::to_string(argc) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return number;
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(separator, begin)) != std::string::npos;) {
        parts.push_back(text.substr(begin, end - begin));
        begin = end + separator.size();
    }
    parts.push_back(text.substr(begin));
    return parts;
}

void write_line(int fd, const std::string& text) {
    const std::string line = text + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
}

[[noreturn]] void sleep_until_killed() {
    for (;;) {
        ::pause();
    }
}

} // namespace

int main(int argc, char**) {
    const char* dir_value = std::getenv("QUILLARBY_FAKE_SIDECAR_DIR");
    if (dir_value == nullptr) {
        return 90;
    }
    const std::string dir = dir_value;
    const int run = record_start(dir, argc);
    write_file(dir + "/environ." + std::to_string(run), read_file("/proc/self/environ"));

    std::vector<std::string> lines = split(read_file(dir + "/script"), "\n");
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    if (lines.empty()) {
        return 0;
    }
    const std::string& script = lines[std::min<std::size_t>(run, lines.size()) - 1];
    for (const std::string& command : split(script, " ; ")) {
        const std::string name = command.substr(0, command.find(' '));
        const std::string argument =
            command.find(' ') == std::string::npos ? "" : command.substr(command.find(' ') + 1);
        if (name == "out") {
            write_line(STDOUT_FILENO, argument);
        } else if (name == "err") {
            write_line(STDERR_FILENO, argument);
        } else if (name == "grandchild") {
            const pid_t pid = ::fork();
            if (pid == 0) {
                sleep_until_killed();
            }
            write_file(dir + "/grandchild." + std::to_string(run), std::to_string(pid));
        } else if (name == "wait") {
            sleep_until_killed();
        } else if (name == "exit") {
            return std::atoi(argument.c_str());
        }
    }
    return 0;
}
