#include "win32_sidecar_host.h"

#include "utf16_text.h"
#include "win32_error_text.h"

// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <utility>

namespace quillarby::desktop::windows_host {

Result<std::filesystem::path> current_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0) {
            return failure(last_error_text());
        }
        if (length < size) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        // Cut short: try again with room for a longer path.
        path.resize(path.size() * 2);
    }
}

Result<std::filesystem::path> local_app_data_folder() {
    wchar_t* folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    std::filesystem::path path;
    const bool found = SUCCEEDED(result) && folder != nullptr;
    if (found) {
        path = folder;
    }
    CoTaskMemFree(folder);
    if (!found) {
        return failure("Unable to resolve the local application data folder: " +
                       win32_error_text(static_cast<std::uint32_t>(result)));
    }
    return path;
}

Win32SidecarHost::Win32SidecarHost(std::function<std::filesystem::path()> app_data_dir,
                                   std::string identifier)
    : app_data_dir_(std::move(app_data_dir)), identifier_(std::move(identifier)) {}

Result<std::filesystem::path> Win32SidecarHost::desktop_executable() const {
    return current_executable();
}

std::filesystem::path Win32SidecarHost::app_data_dir() const {
    return app_data_dir_();
}

Result<std::filesystem::path> Win32SidecarHost::resource_dir() const {
    return current_executable().map(
        [](const std::filesystem::path& executable) { return executable.parent_path(); });
}

Result<std::filesystem::path> Win32SidecarHost::local_data_dir() const {
    return local_app_data_folder().map([this](const std::filesystem::path& folder) {
        return folder / wide_from_utf8(identifier_);
    });
}

std::uint32_t Win32SidecarHost::process_id() const {
    return GetCurrentProcessId();
}

} // namespace quillarby::desktop::windows_host
