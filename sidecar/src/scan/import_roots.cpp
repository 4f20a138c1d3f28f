/*
 * Checks the text of an import path first, then lets the file system resolve it, links included,
 * without throwing.
 */
#include "scan/import_roots.h"

#include <system_error>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

ImportPath resolve_import_path(std::string_view text) {
    const fs::path path(text);
    if (text.empty() || text.find('\0') != std::string_view::npos || !path.is_absolute()) {
        return {ImportPath::Verdict::Invalid, {}};
    }
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    // Canonical fails on a path that does not exist; any other error while resolving, such as a
    // folder that cannot be entered, also counts as missing.
    if (error) {
        return {ImportPath::Verdict::Missing, {}};
    }
    return {ImportPath::Verdict::Allowed, std::move(resolved)};
}

} // namespace quillarby::sidecar
