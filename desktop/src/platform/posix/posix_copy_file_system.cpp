/*
 * Copies go through raw descriptors here. open_source and create_new turn a path into a descriptor
 * and hand it to a PosixSource or PosixTarget, which owns it and closes it on destruction. Kind,
 * reads and writes then use that descriptor, not the path, so a rename in between cannot change
 * the file they act on. Failures carry the text of errno.
 */
#include "posix_copy_file_system.h"

#include "std_file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quillarby::desktop {
namespace {

std::string errno_text(int code) {
    return os_error_text(std::error_code(code, std::generic_category()));
}

// An open file descriptor, closed when destroyed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

class PosixSource final : public CopySource {
public:
    explicit PosixSource(int fd) : fd_(fd) {}

    // Asks the open descriptor, so the answer is about the same file that read() delivers.
    // open_source follows symbolic links, so a link to a regular file counts as a file.
    Result<SourceKind> kind() override {
        struct stat status {};
        if (::fstat(fd_.get(), &status) != 0) {
            return failure(errno_text(errno));
        }
        if (S_ISREG(status.st_mode)) {
            return SourceKind::file;
        }
        if (S_ISDIR(status.st_mode)) {
            return SourceKind::directory;
        }
        if (S_ISLNK(status.st_mode)) {
            return SourceKind::symbolic_link;
        }
        // Pipes, sockets and devices: a device could be read forever.
        return SourceKind::other;
    }

    // A result of 0 for a non-empty buffer means the end of the file. A smaller count than the
    // buffer holds is not an end.
    Result<std::size_t> read(std::span<std::byte> buffer) override {
        for (;;) {
            const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                return failure(errno_text(errno));
            }
        }
    }

private:
    Descriptor fd_;
};

class PosixTarget final : public CopyTarget {
public:
    explicit PosixTarget(int fd) : fd_(fd) {}

    // May take only part of `bytes`: the count is returned and the caller has to write the rest.
    Result<std::size_t> write(std::span<const std::byte> bytes) override {
        for (;;) {
            const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
            if (written >= 0) {
                return static_cast<std::size_t>(written);
            }
            if (errno != EINTR) {
                return failure(errno_text(errno));
            }
        }
    }

private:
    Descriptor fd_;
};

} // namespace

// Follows symbolic links, so a link to a directory gives true. A missing path is a failure, not
// false.
Result<bool> PosixCopyFileSystem::is_directory(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return failure(errno_text(errno));
    }
    return S_ISDIR(status.st_mode);
}

Result<std::unique_ptr<CopySource>>
PosixCopyFileSystem::open_source(const std::filesystem::path& path) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return failure(errno_text(errno));
    }
    auto source = std::make_unique<PosixSource>(fd);
    // Reads of the file itself block as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return source;
}

tl::expected<std::unique_ptr<CopyTarget>, CreateFailure>
PosixCopyFileSystem::create_new(const std::filesystem::path& path) {
    int fd = -1;
    do {
        // The umask narrows 0666: with 022 the new file gets 0644.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, because building the text may change errno.
        const int code = errno;
        return tl::unexpected(CreateFailure{code == EEXIST, errno_text(code)});
    }
    return std::make_unique<PosixTarget>(fd);
}

} // namespace quillarby::desktop
