/*
 * Passes reads, whole-file writes and directory creation on to the portable file system, and
 * writes in place itself with Win32 calls. That path opens, empties and then fills the file, so a
 * failure part-way leaves only the bytes written so far.
 */
#include "win32_file_system.h"

#include "win32_error_text.h"
#include "win32_handle.h"

#include <algorithm>
#include <windows.h>

namespace quillarby::desktop::windows_host {

std::optional<std::string> Win32FileSystem::read_file(const std::filesystem::path& path) {
    return portable_.read_file(path);
}

Result<> Win32FileSystem::write_file_whole(const std::filesystem::path& path,
                                           std::string_view bytes) {
    return portable_.write_file_whole(path, bytes);
}

Result<> Win32FileSystem::write_file_in_place(const std::filesystem::path& path,
                                              std::string_view bytes) {
    // Opened as it is (not re-created), so a hidden or system file keeps its attributes.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return failure(last_error_text());
    }
    // A fresh handle's file pointer is at 0, so this empties the file; without it, a shorter text
    // would leave the old content's tail behind.
    if (!SetEndOfFile(file.get())) {
        return failure(last_error_text());
    }
    constexpr std::size_t largest_write = std::size_t{1} << 30;
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        // WriteFile takes a 32-bit count, so 2.5 GiB goes out as 1, 1 and 0.5 GiB when each write
        // is complete.
        const auto chunk = static_cast<DWORD>(std::min(bytes.size() - offset, largest_write));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data() + offset, chunk, &written, nullptr)) {
            return failure(last_error_text());
        }
        // Without progress the offset would stay put and the loop would not end.
        if (written == 0) {
            return failure(win32_error_text(ERROR_WRITE_FAULT));
        }
        offset += written;
    }
    return {};
}

Result<> Win32FileSystem::create_directories(const std::filesystem::path& path) {
    return portable_.create_directories(path);
}

} // namespace quillarby::desktop::windows_host
