/*
 * Decides whether a name may be joined to a folder, first by its text and then by where it really
 * leads on disk. resolve_inside() runs the text check before it touches the file system, then
 * compares the resolved paths.
 */
#include "tools/tool_paths.h"

#include <system_error>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxNameBytes = 1024;

// Compares whole parts, not characters: /srv/pkg2/x starts with the text /srv/pkg but is not
// inside it.
bool is_within(const fs::path& root, const fs::path& path) {
    auto root_part = root.begin();
    auto part = path.begin();
    for (; root_part != root.end(); ++root_part, ++part) {
        if (part == path.end() || *part != *root_part) {
            return false;
        }
    }
    return true;
}

} // namespace

bool is_safe_relative_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) {
        return false;
    }
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second round starts
    // at 2, the size, and finds an empty part.
    while (start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        const auto part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool is_safe_name_part(std::string_view name) {
    return is_safe_relative_name(name) && name.find('/') == std::string_view::npos;
}

std::optional<fs::path> resolve_inside(const fs::path& folder, std::string_view name,
                                       bool& leads_out) {
    leads_out = false;
    if (!is_safe_relative_name(name)) {
        leads_out = true;
        return std::nullopt;
    }
    std::error_code error;
    // The folder is resolved too; otherwise a link in its own path would make each file in it look
    // outside.
    const auto root = fs::canonical(folder, error);
    if (error) {
        return std::nullopt;
    }
    const auto file = fs::canonical(root / fs::path(std::string(name)), error);
    if (error) {
        return std::nullopt;
    }
    if (!is_within(root, file)) {
        leads_out = true;
        return std::nullopt;
    }
    return file;
}

} // namespace quillarby::sidecar
