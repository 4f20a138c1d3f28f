/*
 * Opens files for reading only when they are regular ones, and reads them whole up to a size
 * limit. The reader works on the descriptor that was opened and checked, so a name that changes
 * meanwhile does not affect it. A descriptor has one owning object, with -1 meaning that nothing
 * is owned.
 */
#include "security/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillarby::sidecar {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Moving an object onto itself must not close the descriptor it still holds.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::variant<FileDescriptor, std::string> open_regular_file(const std::filesystem::path& path) {
    // Looked at before it is opened: opening a FIFO waits for a writer, opening a device may do
    // anything.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        return std::string(std::strerror(errno));
    }
    if (!S_ISREG(before.st_mode)) {
        return std::string(kNotARegularFile);
    }
    // O_NONBLOCK keeps the open from waiting if a FIFO took the name after the check above, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (raw < 0) {
        return std::string(std::strerror(errno));
    }
    FileDescriptor fd(raw);
    struct stat opened {};
    if (::fstat(raw, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return std::string(kNotARegularFile);
    }
    // The type is settled now, so non-blocking mode is taken off again for the caller's reads.
    const int flags = ::fcntl(raw, F_GETFL);
    if (flags >= 0) {
        ::fcntl(raw, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

std::optional<std::filesystem::path> opened_file_path(int fd) {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    // A file removed since it was opened reads as "<path> (deleted)", which names nothing.
    if (error || !path.is_absolute() || path.string().ends_with(" (deleted)")) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::uintmax_t max_bytes) {
    auto opened = open_regular_file(path);
    auto* fd = std::get_if<FileDescriptor>(&opened);
    if (fd == nullptr) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0 || static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd->get(), buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        // Tested before appending, so the content never passes the limit: with 100000 allowed, a
        // first read of 65536 bytes is kept, and a second of 34465 would make 100001 and gives
        // nothing.
        if (bytes.size() + static_cast<std::size_t>(got) > max_bytes) {
            return std::nullopt; // it grew while being read
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace quillarby::sidecar
