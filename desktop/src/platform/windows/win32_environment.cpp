/*
 * Reads environment variables, the roaming folder and the current directory afresh at each call,
 * and turns the system's wide strings into paths. The two buffer-filling lookups first ask for the
 * size, then fetch the text.
 */
#include "win32_environment.h"

#include "utf16_text.h"

// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <string>

namespace quillarby::desktop::windows_host {

std::optional<std::filesystem::path> Win32Environment::variable(std::string_view name) const {
    const std::wstring wide_name = wide_from_utf8(name);
    // An empty variable also yields size 0; clearing the error first keeps a stale
    // `ERROR_ENVVAR_NOT_FOUND` from making it look absent.
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) {
        // Absent, or present and empty.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return std::filesystem::path();
    }
    // This size counts the terminating null, the second call's result does not: for "abc" 4, then
    // 3.
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    value.resize(size);
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> Win32Environment::roaming_app_data_folder() const {
    wchar_t* folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
    std::optional<std::filesystem::path> path;
    if (SUCCEEDED(result) && folder != nullptr) {
        path = std::filesystem::path(folder);
    }
    // Freed on failure too; a null pointer is allowed here.
    CoTaskMemFree(folder);
    return path;
}

std::optional<std::filesystem::path> Win32Environment::current_directory() const {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring folder(size, L'\0');
    const DWORD written = GetCurrentDirectoryW(size, folder.data());
    // If the directory changed to a longer one in between, the call returns the size it needs,
    // which is at least `size`, and the buffer holds no usable path.
    if (written == 0 || written >= size) {
        return std::nullopt;
    }
    folder.resize(written);
    return std::filesystem::path(folder);
}

} // namespace quillarby::desktop::windows_host
