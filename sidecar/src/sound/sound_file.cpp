#include "sound/sound_file.h"

namespace quillarby::sidecar {

std::variant<SoundFile, std::string> SoundFile::open(const std::filesystem::path& path) {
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
