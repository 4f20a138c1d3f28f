#include "detached_start.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillarby::desktop::linux_host {
namespace {

std::string error_text(int error_number) {
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) +
           ")";
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }
    void reset() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

// In the forked child: only calls that are safe after fork in a threaded program.
[[noreturn]] void run_grandchild(int descriptor, char* const* argv, int report) {
    if (::setsid() < 0) {
        // Already a session leader cannot happen in a fresh child; go on regardless.
    }
    const pid_t grandchild = ::fork();
    if (grandchild != 0) {
        if (grandchild < 0) {
            const int error_number = errno;
            (void)::write(report, &error_number, sizeof error_number);
        }
        ::_exit(0);
    }
    // The program keeps a descriptor of its file that survives the start (a script's
    // interpreter opens it as /dev/fd/N).
    const int kept = ::fcntl(descriptor, F_DUPFD, 3);
    if (kept >= 0) {
        ::fexecve(kept, argv, environ);
    }
    const int error_number = errno;
    (void)::write(report, &error_number, sizeof error_number);
    ::_exit(127);
}

} // namespace

Result<> start_detached(int descriptor, const std::string& name) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return failure("Unable to start the update: " + error_text(errno));
    }
    Descriptor from_child(ends[0]);
    Descriptor to_parent(ends[1]);
    std::string program_name = name;
    char* argv[] = {program_name.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        return failure("Unable to start the update: " + error_text(errno));
    }
    if (child == 0) {
        run_grandchild(descriptor, argv, to_parent.get());
    }
    to_parent.reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The report's end closes when the program starts (close-on-exec) or the child ends.
    int error_number = 0;
    ssize_t got = 0;
    do {
        got = ::read(from_child.get(), &error_number, sizeof error_number);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error_number)) {
        return failure("Unable to start the update: " + error_text(error_number));
    }
    return {};
}

} // namespace quillarby::desktop::linux_host
