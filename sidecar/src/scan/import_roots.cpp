#include "scan/import_roots.h"

#include "sound/path_guard.h"

#include <algorithm>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

ImportRoots::ImportRoots(const std::vector<fs::path>& folders) {
    for (const auto& folder : folders) {
        std::error_code error;
        const fs::path resolved = fs::canonical(folder, error);
        if (!error) {
            folders_.push_back(resolved);
        }
    }
}

ImportRoots::Result ImportRoots::check(std::string_view text) const {
    const fs::path path(text);
    if (text.empty() || !path.is_absolute()) {
        return {Verdict::Outside, {}};
    }
    const auto inside = [&](const fs::path& candidate) {
        return std::any_of(folders_.begin(), folders_.end(), [&](const fs::path& folder) {
            return PathGuard::is_within(folder, candidate);
        });
    };
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    if (error) {
        const fs::path written = fs::weakly_canonical(path, error);
        return {!error && inside(written) ? Verdict::Missing : Verdict::Outside, {}};
    }
    if (!inside(resolved)) {
        return {Verdict::Outside, {}};
    }
    return {Verdict::Allowed, resolved};
}

} // namespace quillarby::sidecar
