#pragma once
// Which files the sidecar may read on a page's behalf: only files inside the sound library
// folders, the project library folders and the sidecar's own render and take folders (which
// folders those are now: sound/library_folders.h). A path is
// checked without reading the file: every link in it is resolved first (the resolved file is what
// gets opened), so a link that leads out of the folders counts as outside, and a path outside the
// folders is refused alike whether or not something is there. Only regular files are ever
// allowed: a FIFO, a device or a folder inside the folders is answered as no file.

#include "security/regular_file.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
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

    /// True when `resolved` (a path with every link resolved already, as the system names an
    /// open file) lies inside the folders; nothing of it is resolved again.
    bool holds_resolved(const std::filesystem::path& resolved) const;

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

/// The text open_allowed_file gives when the file it opened lies outside the folders.
inline constexpr const char* kOpenedOutsideFolders = "the file opened lies outside the folders";

/// Opens `file` (a path `guard` allowed) once and judges it again by the file the descriptor
/// reads, so that a link swapped in after the check changes nothing: the descriptor, or why not
/// (kOpenedOutsideFolders when the opened file lies outside the guard's folders or the system
/// cannot say which file it is).
std::variant<FileDescriptor, std::string> open_allowed_file(const PathGuard& guard,
                                                            const std::filesystem::path& file);

/// open_allowed_file for a route reading a file for its audio: an opened file outside the
/// folders is refused like a path outside them (403, `folders` as in checked_audio_file).
std::variant<FileDescriptor, std::string> open_allowed_audio_file(const PathGuard& guard,
                                                                  const std::filesystem::path& file,
                                                                  std::string_view folders);

/// A file a request names for its audio, checked as checked_audio_file does (its refusals) and
/// opened by open_allowed_audio_file.
struct CheckedAudio {
    /// The file as checked, every link resolved.
    std::filesystem::path file;
    /// The file opened, or why it cannot be.
    std::variant<FileDescriptor, std::string> opened;
};
CheckedAudio open_checked_audio_file(const PathGuard& guard, std::string_view path,
                                     std::string_view folders);

/// The folders where the sidecar writes renders and takes (created when missing).
std::filesystem::path renders_folder(const SidecarConfig& config);
std::filesystem::path takes_folder(const SidecarConfig& config);

} // namespace quillarby::sidecar
