/*
 * Tells the portable code what a path is and what a folder holds. Errors are split in two: absence
 * becomes an ordinary result, while other failures are thrown as FileSystemError, so an unreadable
 * path is not taken for a missing one. Each error code is read right after the failing call,
 * before another call can replace it.
 */
#include "win32_file_system.h"

#include "failure.h"
#include "scoped_handle.h"
#include "wide_text.h"

#include <string>
#include <windows.h>

namespace quillarby::plugin_host {
namespace {

// The errors that mean "nothing there" rather than "cannot tell".
bool means_not_found(DWORD error) {
    // ERROR_ACCESS_DENIED, for example, falls to the default: the path may well exist.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void throw_system_error(const char* what, DWORD error) {
    throw FileSystemError(std::string(what) + " failed with system error " + std::to_string(error));
}

using FileHandle = ScopedHandle<HANDLE, CloseHandle>;
using FindHandle = ScopedHandle<HANDLE, FindClose>;

// Attributes of the link's target: opens it (following links) and asks the handle.
DWORD attributes_following_links(const std::wstring& path) {
    // Access 0 is enough to query attributes and does not ask for read rights.
    // FILE_FLAG_BACKUP_SEMANTICS is required to open a folder. Adding FILE_FLAG_OPEN_REPARSE_POINT
    // would open the link itself instead of its target.
    FileHandle file(CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                    INVALID_HANDLE_VALUE);
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (means_not_found(error)) {
            // Tells status that the target is missing; other failures throw.
            return INVALID_FILE_ATTRIBUTES;
        }
        throw_system_error("opening a linked path", error);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information)) {
        throw_system_error("reading a linked path", GetLastError());
    }
    return information.dwFileAttributes;
}

} // namespace

PathKind Win32FileSystem::status(const std::u16string& path) {
    const std::wstring wide = to_wide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (means_not_found(error)) {
            return PathKind::missing;
        }
        throw_system_error("reading a path's attributes", error);
    }
    // These attributes describe the link, not what it leads to. After the second query a link to a
    // folder counts as a directory and a dangling one as missing.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        attributes = attributes_following_links(wide);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return PathKind::missing;
        }
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::directory : PathKind::file;
}

std::vector<std::u16string> Win32FileSystem::list_directory(const std::u16string& path) {
    std::wstring pattern = to_wide(path);
    // "C:\a" becomes "C:\a\*", and "C:\a\" gets no second separator. An empty path becomes "*",
    // which lists the current directory.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    FindHandle find(FindFirstFileW(pattern.c_str(), &entry), INVALID_HANDLE_VALUE);
    std::vector<std::u16string> names;
    if (!find.valid()) {
        const DWORD error = GetLastError();
        // No match at all, as in an empty drive root, which has no "." entry. A folder that does
        // not exist gives ERROR_PATH_NOT_FOUND and throws.
        if (error == ERROR_FILE_NOT_FOUND) {
            return names;
        }
        throw_system_error("listing a folder", error);
    }
    // FindFirstFileW has already filled the first entry, so it is handled before the next is
    // fetched.
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(from_wide(name));
        }
    } while (FindNextFileW(find.get(), &entry));
    // FindNextFileW returns false both at the end and on failure, and only the error code tells
    // them apart. A listing that breaks off midway throws, so no partial list is returned.
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
        throw_system_error("listing a folder", error);
    }
    return names;
}

} // namespace quillarby::plugin_host
