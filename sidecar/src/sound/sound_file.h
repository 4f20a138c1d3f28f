#pragma once
// An open libsndfile handle, closed with the object.

#include <filesystem>
#include <memory>
#include <sndfile.h>
#include <string>
#include <variant>

namespace quillarby::sidecar {

/// Closes a libsndfile handle (the deleter of its owning pointers).
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

class SoundFile {
public:
    /// Opens the file for reading; the reason as text when libsndfile cannot read it.
    static std::variant<SoundFile, std::string> open(const std::filesystem::path& path);

    SNDFILE* handle() const { return handle_.get(); }
    const SF_INFO& info() const { return info_; }

private:
    SoundFile(SNDFILE* handle, const SF_INFO& info) : handle_(handle), info_(info) {}

    std::unique_ptr<SNDFILE, SndfileCloser> handle_;
    SF_INFO info_{};
};

} // namespace quillarby::sidecar
