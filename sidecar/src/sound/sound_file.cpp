#include "sound/sound_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillarby::sidecar {

namespace {

constexpr const char* kNotAFile = "not a regular file";

} // namespace

SoundFile::Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::variant<SoundFile, std::string> SoundFile::open(const std::filesystem::path& path) {
    // Looked at before it is opened: opening a FIFO waits for a writer, opening a device may do
    // anything.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        return std::string(std::strerror(errno));
    }
    if (!S_ISREG(before.st_mode)) {
        return std::string(kNotAFile);
    }
    // Without blocking, and checked again once open: the name may have changed in between.
    const int raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (raw < 0) {
        return std::string(std::strerror(errno));
    }
    Descriptor fd(raw);
    struct stat opened {};
    if (::fstat(raw, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return std::string(kNotAFile);
    }
    const int flags = ::fcntl(raw, F_GETFL);
    if (flags >= 0) {
        ::fcntl(raw, F_SETFL, flags & ~O_NONBLOCK);
    }
    SF_INFO info{};
    SNDFILE* handle = sf_open_fd(raw, SFM_READ, &info, SF_FALSE);
    if (handle == nullptr) {
        std::string reason = sf_strerror(nullptr);
        return reason.empty() ? std::string("unreadable audio file") : reason;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(handle);
        return std::string("the file declares no channels or no sample rate");
    }
    if (info.channels > kMaxSoundChannels) {
        sf_close(handle);
        return "the file declares " + std::to_string(info.channels) + " channels (at most " +
               std::to_string(kMaxSoundChannels) + " are read)";
    }
    return SoundFile(std::move(fd), handle, info);
}

} // namespace quillarby::sidecar
