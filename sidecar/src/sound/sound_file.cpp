/*
 * Opens an audio file through libsndfile in one chain: the path form gets a descriptor from
 * open_regular_file, open_opened passes on a failure reason or unwraps the descriptor, and the
 * last form reads and checks the header.
 */
#include "sound/sound_file.h"

namespace quillarby::sidecar {

std::variant<SoundFile, std::string> SoundFile::open(const std::filesystem::path& path) {
    return open_opened(open_regular_file(path));
}

std::variant<SoundFile, std::string>
SoundFile::open_opened(std::variant<FileDescriptor, std::string> opened) {
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return std::move(*reason);
    }
    return open(std::move(std::get<FileDescriptor>(opened)));
}

std::variant<SoundFile, std::string> SoundFile::open(FileDescriptor fd) {
    SF_INFO info{};
    // SF_FALSE leaves the descriptor to `fd`, so libsndfile does not close it too.
    SNDFILE* handle = sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE);
    if (handle == nullptr) {
        std::string reason = sf_strerror(nullptr);
        return reason.empty() ? std::string("unreadable audio file") : reason;
    }
    // No SoundFile owns the handle yet, so each refusal closes it itself.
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
