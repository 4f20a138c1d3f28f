/*
 * Asks Windows for the path of the running program and for the user's local application-data
 * folder, and turns a failed call into an error text.
 */
#include "win32_sidecar_host.h"

#include "win32_error_text.h"

// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

namespace quillarby::desktop::windows_host {

Result<std::filesystem::path> current_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0) {
            return failure(last_error_text());
        }
        // A path that does not fit is cut and reported with the full buffer size, so only a
        // smaller length proves it whole. The buffer grows from 260 to 520 characters and so on.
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
    // The caller must free this memory even when the call failed; the path has its own copy by
    // now.
    CoTaskMemFree(folder);
    if (!found) {
        return failure("Unable to resolve the local application data folder: " +
                       win32_error_text(static_cast<std::uint32_t>(result)));
    }
    return path;
}

} // namespace quillarby::desktop::windows_host
