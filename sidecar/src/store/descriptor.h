#pragma once
// A POSIX file descriptor closed on every path, and the step that makes a rename or a removal
// in a folder durable.

#include <filesystem>
#include <utility>

namespace quillarby::sidecar {

/// Closes a POSIX file descriptor on every path.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

/// Makes a rename or removal in `folder` durable (best effort).
void sync_folder(const std::filesystem::path& folder);

} // namespace quillarby::sidecar
