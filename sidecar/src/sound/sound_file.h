#pragma once
// An open libsndfile handle, closed with the object. Opening never blocks and reads only regular
// files: a FIFO, a device or a folder under an audio file's name is refused, and so is a header
// that claims more channels than any sound the sidecar serves.

#include "security/regular_file.h"

#include <filesystem>
#include <memory>
#include <sndfile.h>
#include <string>
#include <variant>

namespace quillarby::sidecar {

/// The most channels a sound may have; a header claiming more is taken as damaged.
inline constexpr int kMaxSoundChannels = 256;

/// Closes a libsndfile handle (the deleter of its owning pointers).
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

class SoundFile {
public:
    /// Opens the file for reading; the reason as text when it is no regular file or libsndfile
    /// cannot read it.
    static std::variant<SoundFile, std::string> open(const std::filesystem::path& path);
    /// Reads a regular file opened already (see open_regular_file).
    static std::variant<SoundFile, std::string> open(FileDescriptor fd);
    /// Reads a file opened already, or answers why it could not be opened.
    static std::variant<SoundFile, std::string>
    open_opened(std::variant<FileDescriptor, std::string> opened);

    SNDFILE* handle() const { return handle_.get(); }
    const SF_INFO& info() const { return info_; }

private:
    SoundFile(FileDescriptor fd, SNDFILE* handle, const SF_INFO& info)
        : fd_(std::move(fd)), handle_(handle), info_(info) {}

    // Declared first, so it is closed after the handle that reads it.
    FileDescriptor fd_;
    std::unique_ptr<SNDFILE, SndfileCloser> handle_;
    SF_INFO info_{};
};

} // namespace quillarby::sidecar
