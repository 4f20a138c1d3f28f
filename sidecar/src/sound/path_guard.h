#pragma once
// Which files the sidecar may read on a page's behalf: only files inside the sound library
// folders, the project library folders and the sidecar's own render and take folders (which
// folders those are now: sound/library_folders.h). A path is
// checked without reading the file: every link in it is resolved first (the resolved file is what
// gets opened), so a link that leads out of the folders counts as outside, and a path outside the
// folders is refused alike whether or not something is there. Only regular files are ever
// allowed: a FIFO, a device or a folder inside the folders is answered as no file.

#include <filesystem>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

struct SidecarConfig;

class PathGuard {
public:
    /// `roots` as configured; those that exist are also kept in their resolved form.
    explicit PathGuard(const std::vector<std::filesystem::path>& roots);

    enum class Verdict {
        Allowed,
        Outside, // not inside any folder (or not an absolute path)
        Missing, // inside, but no such file
    };
    struct Result {
        Verdict verdict;
        /// The resolved file, when allowed.
        std::filesystem::path file;
        /// Missing only: something other than a regular file is there.
        bool not_a_file = false;
    };

    Result check(std::string_view path) const;

    /// True when `path` is `folder` or lies below it, comparing whole path elements.
    static bool is_within(const std::filesystem::path& folder, const std::filesystem::path& path);

private:
    std::vector<std::filesystem::path> written_roots_;
    std::vector<std::filesystem::path> resolved_roots_;
};

/// The file of a checked path that a request names for its audio, or the refusal every route
/// that reads such a file answers: 403 outside the folders (which `folders` names, as in "sound
/// library"), 404 when no file is there, 415 when what is there is no regular file.
std::filesystem::path checked_audio_file(const PathGuard::Result& checked,
                                         std::string_view folders);

/// The folders where the sidecar writes renders and takes (created when missing).
std::filesystem::path renders_folder(const SidecarConfig& config);
std::filesystem::path takes_folder(const SidecarConfig& config);

} // namespace quillarby::sidecar
