/*
 * Derives the folders handed to the sidecar from the host's directories and turns them into
 * environment variables. Each folder the host may fail to give is checked before it is used, and
 * the first error ends the work with no partial list. The list is a plain value that can then be
 * laid over an inherited environment; nothing here changes the environment of the running process
 * or creates a folder.
 */
#include "sidecar/sidecar_environment.h"

#include "utf8_text.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace quillarby::desktop::sidecar {
namespace {

/// The path without its last component; nothing for an empty path or a bare root.
std::optional<std::filesystem::path> parent_of(const std::filesystem::path& path) {
    // A bare root has no relative part and is rejected, as its parent would be itself. "/tools"
    // still has the parent "/", and a lone "tools" gives an empty path that fails on the next
    // call.
    if (path.empty() || !path.has_relative_path()) {
        return std::nullopt;
    }
    return path.parent_path();
}

std::string_view variable_name(std::string_view entry) {
    // Without an equals sign find returns npos, so the whole entry counts as the name.
    return entry.substr(0, entry.find('='));
}

} // namespace

std::string path_text(const std::filesystem::path& path) {
#ifdef _WIN32
    // wchar_t has 16 bits on Windows, so each unit can be read as char16_t; unpaired surrogates,
    // which Windows file names may contain, are replaced in the conversion.
    const std::wstring& native = path.native();
    return utf16_to_utf8_lossy(
        std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
#else
    return decode_utf8_lossy(path.native());
#endif
}

std::filesystem::path resource_root(const std::filesystem::path& resource_dir) {
    const std::filesystem::path offline = resource_dir / "offline";
    std::error_code error;
    // The status of the entry itself is read, without following a link. The error_code overload
    // keeps a missing or unreadable manifest from throwing; it leads to the fallback instead.
    const auto status = std::filesystem::symlink_status(offline / "manifest.json", error);
    if (!error && std::filesystem::is_regular_file(status)) {
        return offline;
    }
    return resource_dir;
}

Result<EnvironmentAdditions> sidecar_environment(const SidecarHost& host) {
    const std::filesystem::path app_dir = host.app_data_dir();
    const Result<std::filesystem::path> resource_dir = host.resource_dir();
    if (!resource_dir.has_value()) {
        return failure(resource_dir.error());
    }
    const std::filesystem::path root = resource_root(resource_dir.value());
    const Result<std::filesystem::path> local_data_dir = host.local_data_dir();
    if (!local_data_dir.has_value()) {
        return failure(local_data_dir.error());
    }
    const std::filesystem::path tools_data_dir = local_data_dir.value() / "tools";
    // This starts from the resource directory itself, not from root, which may be its offline
    // folder.
    const std::filesystem::path worker_dir = resource_dir.value() / "runtime" / "vc" / "x64";

    // Two steps up lead out of the local data directory: "/data/app/tools" gives "/data/app", then
    // "/data", so the migration folder is a sibling of "app". If the local data directory is "/",
    // the second step finds no parent and the start fails.
    const std::optional<std::filesystem::path> tools_parent = parent_of(tools_data_dir);
    const std::optional<std::filesystem::path> tools_grandparent =
        tools_parent ? parent_of(*tools_parent) : std::nullopt;
    if (!tools_grandparent) {
        return failure("Invalid Tools data directory");
    }
    const std::filesystem::path migration_dir = *tools_grandparent / "Quillarby-model-migration";

    return EnvironmentAdditions{
        {"QUILLARBY_APP_DIR", path_text(app_dir)},
        {"QUILLARBY_TOOLS_DATA_DIR", path_text(tools_data_dir)},
        {"QUILLARBY_TOOLS_MIGRATION_DIR", path_text(migration_dir)},
        {"QUILLARBY_HOST_PID", std::to_string(host.process_id())},
        {"QUILLARBY_RESOURCE_DIR", path_text(root)},
        {"SOUND_LIBRARY_WORKER_DLL_DIR", path_text(worker_dir)},
        {"QUILLARBY_KEYRING_SERVICE", keyring_service_name},
    };
}

std::vector<std::string> merge_environment(const std::vector<std::string>& inherited,
                                           const EnvironmentAdditions& additions) {
    std::vector<std::string> merged;
    merged.reserve(inherited.size() + additions.size());
    for (const std::string& entry : inherited) {
        const std::string_view name = variable_name(entry);
        // Dropping every inherited entry of that name before the additions go in keeps the old
        // value from standing beside the new one.
        const bool replaced = std::ranges::any_of(
            additions, [&](const auto& addition) { return addition.first == name; });
        if (!replaced) {
            merged.push_back(entry);
        }
    }
    for (const auto& [name, value] : additions) {
        merged.push_back(name + "=" + value);
    }
    return merged;
}

} // namespace quillarby::desktop::sidecar
