#include "sound/sound_file_edits.h"

#include "sound/sound_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sndfile.h>
#include <unistd.h>
#include <vector>

namespace quillarby::sidecar {

namespace {

constexpr sf_count_t kCopyFrames = 8192;

struct WriteCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

std::string random_suffix() {
    std::random_device device;
    char text[17];
    std::snprintf(text, sizeof(text), "%08x%08x", device(), device());
    return text;
}

/// Removes the temporary file unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!kept_) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

int string_kind(const std::string& key) {
    if (key == "title")
        return SF_STR_TITLE;
    if (key == "description")
        return SF_STR_COMMENT;
    if (key == "originator")
        return SF_STR_ARTIST;
    if (key == "library")
        return SF_STR_ALBUM;
    if (key == "category")
        return SF_STR_GENRE;
    return 0;
}

bool flush_to_disk(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

std::optional<std::string> file_name_problem(const std::string& name) {
    if (name.empty() || name.find_first_not_of(" \t") == std::string::npos) {
        return "The new name is empty.";
    }
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        return "The new name may not contain a path separator.";
    }
    if (name.find("..") != std::string::npos) {
        return "The new name may not contain \"..\".";
    }
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            return "The new name may not contain control characters.";
        }
    }
    if (name.find_first_not_of('.') == std::string::npos) {
        return "The new name is not a file name.";
    }
    return std::nullopt;
}

RenameResult rename_without_replacing(const std::filesystem::path& from,
                                      const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {RenameOutcome::Renamed, {}};
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: a hard link fails on an existing name.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) {
                return {RenameOutcome::Renamed, {}};
            }
            error = errno;
            ::unlink(to.c_str());
            return {RenameOutcome::Failed, std::strerror(error)};
        }
        error = errno;
    }
    if (error == EEXIST)
        return {RenameOutcome::Exists, {}};
    if (error == ENOENT)
        return {RenameOutcome::Missing, {}};
    return {RenameOutcome::Failed, std::strerror(error)};
}

std::optional<std::string> write_wave_texts(const std::filesystem::path& file,
                                            const WaveTexts& texts) {
    auto opened = SoundFile::open(file);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return *reason;
    }
    const auto& source = std::get<SoundFile>(opened);
    SF_INFO info = source.info();
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV) {
        return std::string("Only WAVE files can hold these texts.");
    }

    TemporaryFile temporary(file.parent_path() /
                            ("." + file.filename().string() + ".edit-" + random_suffix()));
    SF_INFO out_info = info;
    std::unique_ptr<SNDFILE, WriteCloser> target(
        sf_open(temporary.path().c_str(), SFM_WRITE, &out_info));
    if (!target) {
        return std::string("Cannot write beside the file: ") + sf_strerror(nullptr);
    }
    // Keep the samples exactly: no scaling on the way through.
    sf_command(source.handle(), SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    sf_command(target.get(), SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);

    SF_BROADCAST_INFO broadcast{};
    const bool has_broadcast = sf_command(source.handle(), SFC_GET_BROADCAST_INFO, &broadcast,
                                          sizeof(broadcast)) == SF_TRUE;
    for (const int kind : {SF_STR_TITLE, SF_STR_COMMENT, SF_STR_ARTIST, SF_STR_ALBUM, SF_STR_GENRE,
                           SF_STR_DATE, SF_STR_COPYRIGHT, SF_STR_SOFTWARE}) {
        if (const char* text = sf_get_string(source.handle(), kind)) {
            sf_set_string(target.get(), kind, text);
        }
    }
    for (const auto& [key, value] : texts) {
        if (const int kind = string_kind(key)) {
            sf_set_string(target.get(), kind, value.c_str());
        }
    }
    if (has_broadcast) {
        if (const auto found = texts.find("description"); found != texts.end()) {
            std::memset(broadcast.description, 0, sizeof(broadcast.description));
            const std::string& text = found->second;
            std::memcpy(broadcast.description, text.data(),
                        std::min(text.size(), sizeof(broadcast.description)));
        }
        sf_command(target.get(), SFC_SET_BROADCAST_INFO, &broadcast, sizeof(broadcast));
    }

    std::vector<double> buffer(static_cast<std::size_t>(kCopyFrames * info.channels));
    sf_count_t copied = 0;
    while (true) {
        const sf_count_t read = sf_readf_double(source.handle(), buffer.data(), kCopyFrames);
        if (read <= 0)
            break;
        if (sf_writef_double(target.get(), buffer.data(), read) != read) {
            return std::string("Writing the audio failed: ") + sf_strerror(target.get());
        }
        copied += read;
    }
    if (copied != info.frames) {
        return std::string("Reading the audio failed: ") + sf_strerror(source.handle());
    }
    if (sf_close(target.release()) != 0) {
        return std::string("Closing the new file failed.");
    }
    if (!flush_to_disk(temporary.path())) {
        return std::string("The new file could not be written to disk.");
    }
    std::error_code error;
    const auto mode = std::filesystem::status(file, error).permissions();
    if (!error) {
        std::filesystem::permissions(temporary.path(), mode, error);
    }
    error.clear();
    std::filesystem::rename(temporary.path(), file, error);
    if (error) {
        return "Replacing the file failed: " + error.message();
    }
    temporary.keep();
    return std::nullopt;
}

} // namespace quillarby::sidecar
