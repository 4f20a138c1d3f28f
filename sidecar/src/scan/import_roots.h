#pragma once
// What an import may read: any folder or file the user names that exists. The user's choice is
// what makes it a library folder (see sound/library_folders.h). Every link in the path is
// resolved first, so the import reads what the link leads to.

#include <filesystem>
#include <string_view>

namespace quillarby::sidecar {

struct ImportPath {
    enum class Verdict { Allowed, Invalid, Missing };
    Verdict verdict;
    /// The resolved folder or file, when allowed.
    std::filesystem::path resolved;
};

/// Invalid: empty, not absolute or holding a NUL; Missing: nothing there.
ImportPath resolve_import_path(std::string_view path);

} // namespace quillarby::sidecar
