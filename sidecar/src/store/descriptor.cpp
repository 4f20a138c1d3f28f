/*
 * Closes owned file descriptors and flushes a folder's entries to disk, silently doing nothing if
 * the folder cannot be opened.
 */
#include "store/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace quillarby::sidecar {

Descriptor::~Descriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        // Emptying the source leaves a single owner, so the number is not closed twice.
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void sync_folder(const std::filesystem::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace quillarby::sidecar
