#include "sound/sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillarby::sidecar {

namespace {

/// True when `path` is a regular file; looked at without blocking, so that a named pipe or a
/// device never holds the caller.
bool is_plain_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return true; // libsndfile reports why it cannot be opened
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

} // namespace

std::variant<SoundFile, std::string> SoundFile::open(const std::filesystem::path& path) {
    if (!is_plain_file(path)) {
        return std::string("not a regular file");
    }
    SF_INFO info{};
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (handle == nullptr) {
        std::string reason = sf_strerror(nullptr);
        return reason.empty() ? std::string("unreadable audio file") : reason;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(handle);
        return std::string("the file declares no channels or no sample rate");
    }
    return SoundFile(handle, info);
}

} // namespace quillarby::sidecar
