/*
 * Decides whether a file named in text may be read, and opens it. check() turns the text into a
 * resolved path and a verdict, checked_audio_file() turns the verdict into the file or an HTTP
 * error, and open_allowed_file() asks the guard again about the file really opened.
 * open_checked_audio_file() runs these steps in that order against one guard, whose folders are
 * fixed when it is built.
 */
#include "sound/path_guard.h"

#include "app/config.h"
#include "http/response.h"

#include <algorithm>
#include <system_error>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

bool within_any(const std::vector<fs::path>& folders, const fs::path& path) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const fs::path& folder) { return PathGuard::is_within(folder, path); });
}

} // namespace

// A root that cannot be resolved lands only in written_roots_: paths below it can be answered as
// Missing, but it lets nothing be allowed until a new guard is made.
PathGuard::PathGuard(const std::vector<fs::path>& roots) {
    for (const auto& root : roots) {
        if (!root.is_absolute()) {
            continue;
        }
        written_roots_.push_back(root.lexically_normal());
        std::error_code error;
        const fs::path resolved = fs::canonical(root, error);
        if (!error) {
            resolved_roots_.push_back(resolved);
        }
    }
}

// The comparison is textual, so both paths should be normalised or resolved beforehand. /lib holds
// /lib/a.wav but not /library/a.wav. With the folder /lib/ and the path /lib, the path has run out
// when the empty last element is reached, and that still counts as inside.
bool PathGuard::is_within(const fs::path& folder, const fs::path& path) {
    auto folder_part = folder.begin();
    auto path_part = path.begin();
    for (; folder_part != folder.end(); ++folder_part, ++path_part) {
        // A trailing separator leaves an empty last element in the folder.
        if (folder_part->empty() && std::next(folder_part) == folder.end()) {
            return true;
        }
        if (path_part == path.end() || *folder_part != *path_part) {
            return false;
        }
    }
    return true;
}

PathGuard::Result PathGuard::check(std::string_view text) const {
    // System calls end a path at the first NUL, so a text containing one could name a different,
    // shorter path than the one judged.
    if (text.empty() || text.find('\0') != std::string_view::npos) {
        return {Verdict::Outside, {}};
    }
    const fs::path written(text);
    if (!written.is_absolute()) {
        return {Verdict::Outside, {}};
    }
    // Takes out `..` by text alone, before links are followed: /lib/../etc/x is judged as /etc/x.
    const fs::path normal = written.lexically_normal();
    std::error_code error;
    const fs::path resolved = fs::canonical(normal, error);
    if (error) {
        // Only a path inside the folders learns that its file is missing; any other path gets
        // the same refusal whether or not something is there.
        const bool inside =
            within_any(written_roots_, normal) || within_any(resolved_roots_, normal);
        return {inside ? Verdict::Missing : Verdict::Outside, {}};
    }
    // Allowing goes by the resolved roots only; the written ones just help to tell Missing from
    // Outside.
    if (!within_any(resolved_roots_, resolved)) {
        return {Verdict::Outside, {}};
    }
    if (!fs::is_regular_file(resolved, error)) {
        return {Verdict::Missing, {}, true};
    }
    return {Verdict::Allowed, resolved};
}

bool PathGuard::holds_resolved(const fs::path& resolved) const {
    return within_any(resolved_roots_, resolved);
}

namespace {

// Marked noreturn because checked_audio_file ends with this call and has no value to return after
// it.
[[noreturn]] void refuse_outside(std::string_view folders) {
    throw ApiError(http::status::forbidden, "forbidden",
                   "The file is outside the " + std::string(folders) + " folders.");
}

} // namespace

fs::path checked_audio_file(const PathGuard::Result& checked, std::string_view folders) {
    switch (checked.verdict) {
    case PathGuard::Verdict::Allowed:
        return checked.file;
    case PathGuard::Verdict::Missing:
        if (checked.not_a_file) {
            throw ApiError(http::status::unsupported_media_type, "unsupported_audio",
                           "Not an audio file: the path names no regular file.");
        }
        throw ApiError(http::status::not_found, "not_found", "Audio file not found.");
    case PathGuard::Verdict::Outside:
        break;
    }
    refuse_outside(folders);
}

std::variant<FileDescriptor, std::string> open_allowed_file(const PathGuard& guard,
                                                            const fs::path& file) {
    auto opened = open_regular_file(file);
    if (const auto* fd = std::get_if<FileDescriptor>(&opened)) {
        // The path is asked of the descriptor, not taken from `file`, whose name may lead
        // elsewhere by now.
        const auto real = opened_file_path(fd->get());
        if (!real || !guard.holds_resolved(*real)) {
            return std::string(kOpenedOutsideFolders);
        }
    }
    return opened;
}

std::variant<FileDescriptor, std::string>
open_allowed_audio_file(const PathGuard& guard, const fs::path& file, std::string_view folders) {
    auto opened = open_allowed_file(guard, file);
    // Only this reason becomes a 403; any other stays text for the caller to answer.
    if (const auto* reason = std::get_if<std::string>(&opened);
        reason != nullptr && *reason == kOpenedOutsideFolders) {
        refuse_outside(folders);
    }
    return opened;
}

CheckedAudio open_checked_audio_file(const PathGuard& guard, std::string_view path,
                                     std::string_view folders) {
    // A refusal throws here, before anything is opened.
    fs::path file = checked_audio_file(guard.check(path), folders);
    auto opened = open_allowed_audio_file(guard, file, folders);
    return {std::move(file), std::move(opened)};
}

fs::path renders_folder(const SidecarConfig& config) {
    return config.data_dir / "renders";
}

fs::path takes_folder(const SidecarConfig& config) {
    return config.data_dir / "takes";
}

} // namespace quillarby::sidecar
