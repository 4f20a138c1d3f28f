#pragma once
// Opening a file that a request or a folder names, never anything else: a FIFO (whose open waits
// for a writer), a device or a folder under the name is refused, before and after the open (the
// name may change in between), and the open itself never blocks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quillarby::sidecar {

/// An open file descriptor, closed with the object.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

/// The text every refusal of something that is no regular file gives.
inline constexpr const char* kNotARegularFile = "not a regular file";

/// The regular file opened for reading (blocking reads), or why not.
std::variant<FileDescriptor, std::string> open_regular_file(const std::filesystem::path& path);

/// The file an open descriptor reads, as the system names it now (every link resolved): what was
/// actually opened, whatever the name it was opened by meant a moment later. Nothing when the
/// system does not say (the file was removed, or /proc is not there).
std::optional<std::filesystem::path> opened_file_path(int fd);

/// The whole content of a regular file of at most `max_bytes`; nothing when it is no regular
/// file, is larger or cannot be read.
std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::uintmax_t max_bytes);

} // namespace quillarby::sidecar
