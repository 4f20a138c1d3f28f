/*
 * Turns the module path of a run into the one binary to load, then picks the loader from that
 * binary's extension. Resolution comes first because a bundle is a folder, and the loader choice
 * needs the path of the file inside it.
 */
#include "module_resolution.h"

#include "failure.h"
#include "windows_path.h"

#include <vector>

namespace quillarby::plugin_host {

std::u16string resolve_module_path(const std::u16string& module_path, FileSystem& file_system) {
    require_or_fail(is_absolute_windows_path(module_path), "module_missing");
    const PathKind kind = file_system.status(module_path);
    require_or_fail(kind != PathKind::missing, "module_missing");
    if (kind != PathKind::directory) {
        return module_path;
    }
    // A directory is taken as a bundle, and a missing folder for this architecture fails with its
    // own code.
    const std::u16string architecture_folder =
        join_windows_path(join_windows_path(module_path, u"Contents"), u"x86_64-win");
    require_or_fail(file_system.status(architecture_folder) == PathKind::directory,
                    "unsupported_architecture");
    std::vector<std::u16string> binaries;
    for (const auto& entry : file_system.list_directory(architecture_folder)) {
        if (path_extension(entry) == u".vst3") {
            binaries.push_back(entry);
        }
    }
    // No match fails in the same way as two or more, so front() below has an entry to return.
    require_or_fail(binaries.size() == 1, "ambiguous_binary");
    return join_windows_path(architecture_folder, binaries.front());
}

LoaderKind select_loader(const std::u16string& resolved_path) {
    const std::u16string extension = ascii_lower(path_extension(resolved_path));
    if (extension == u".dll") {
        return LoaderKind::vst2;
    }
    if (extension == u".clap") {
        return LoaderKind::clap;
    }
    // A file with an unknown extension or none is treated as VST3, not refused here.
    return LoaderKind::vst3;
}

} // namespace quillarby::plugin_host
