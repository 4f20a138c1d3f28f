/*
 * Opens files through Win32 handles and hands them out as a `CopySource` to read or a `CopyTarget`
 * to write. Each of these owns its `UniqueHandle`. Reads and writes are synchronous and move the
 * handle's own file position, so successive calls carry on where the last one stopped. One call
 * may move fewer bytes than the buffer holds, so the caller has to go by the returned count.
 */
#include "win32_copy_file_system.h"

#include "win32_error_text.h"
#include "win32_handle.h"

#include <algorithm>
#include <limits>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

// A new open must also allow the access that others already hold: without `FILE_SHARE_WRITE`, a
// file that another program has open for writing could not be opened here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The most one ReadFile or WriteFile call is asked to move.
DWORD chunk_size(std::size_t size) {
    // A plain cast would wrap: a buffer of 5 GiB would become a request for 1 GiB, and one of
    // exactly 4 GiB a request for 0 bytes, which reads like the end of the file.
    return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

class Win32Source final : public CopySource {
public:
    explicit Win32Source(UniqueHandle file) : file_(std::move(file)) {}

    Result<SourceKind> kind() override {
        BY_HANDLE_FILE_INFORMATION information{};
        if (!GetFileInformationByHandle(file_.get(), &information)) {
            return failure(last_error_text());
        }
        // Tested before the handle's type, because a folder on a disk also reports
        // `FILE_TYPE_DISK` and would pass as a file.
        if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return SourceKind::directory;
        }
        // Pipes, consoles and devices: a device could be read forever.
        if (GetFileType(file_.get()) != FILE_TYPE_DISK) {
            return SourceKind::other;
        }
        return SourceKind::file;
    }

    Result<std::size_t> read(std::span<std::byte> buffer) override {
        DWORD got = 0;
        if (!ReadFile(file_.get(), buffer.data(), chunk_size(buffer.size()), &got, nullptr)) {
            return failure(last_error_text());
        }
        // At the end of a file `ReadFile` succeeds with 0 bytes, so the end arrives as a count of
        // 0 and not as a failure.
        return static_cast<std::size_t>(got);
    }

private:
    UniqueHandle file_;
};

class Win32Target final : public CopyTarget {
public:
    explicit Win32Target(UniqueHandle file) : file_(std::move(file)) {}

    Result<std::size_t> write(std::span<const std::byte> bytes) override {
        DWORD written = 0;
        if (!WriteFile(file_.get(), bytes.data(), chunk_size(bytes.size()), &written, nullptr)) {
            return failure(last_error_text());
        }
        return static_cast<std::size_t>(written);
    }

private:
    UniqueHandle file_;
};

// Opens what `path` names, its links followed, folders included.
UniqueHandle open_existing(const std::filesystem::path& path, DWORD access) {
    // `CreateFileW` opens a folder only with `FILE_FLAG_BACKUP_SEMANTICS`; without it
    // `is_directory` would fail on the folders it has to recognise.
    return UniqueHandle(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

} // namespace

Result<bool> Win32CopyFileSystem::is_directory(const std::filesystem::path& path) {
    const UniqueHandle opened = open_existing(path, FILE_READ_ATTRIBUTES);
    if (!opened) {
        return failure(last_error_text());
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(opened.get(), &information)) {
        return failure(last_error_text());
    }
    return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Result<std::unique_ptr<CopySource>>
Win32CopyFileSystem::open_source(const std::filesystem::path& path) {
    UniqueHandle opened = open_existing(path, GENERIC_READ);
    if (!opened) {
        return failure(last_error_text());
    }
    return std::make_unique<Win32Source>(std::move(opened));
}

tl::expected<std::unique_ptr<CopyTarget>, CreateFailure>
Win32CopyFileSystem::create_new(const std::filesystem::path& path) {
    // The name itself is created: a link of that name is not followed, but counts as taken.
    UniqueHandle created(
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!created) {
        // Kept at once, since the attribute lookup below can replace the thread's last error and
        // the message must describe the failed creation.
        const DWORD code = GetLastError();
        bool exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        // A folder of that name refuses the creation as a denied access.
        if (code == ERROR_ACCESS_DENIED) {
            exists = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        }
        return tl::unexpected(CreateFailure{exists, win32_error_text(code)});
    }
    return std::make_unique<Win32Target>(std::move(created));
}

} // namespace quillarby::desktop::windows_host
