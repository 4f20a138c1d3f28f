/*
 * Takes an update package from its first byte to its running installer.
 * `Win32PackageFiles::create` makes a private folder with an open file in it and hands both to a
 * `Win32PackageFile`, whose calls have a fixed order: `write` as often as needed, then `complete`,
 * then `start`. `writer_` is open in the first phase and `reader_` in the last, and each call
 * checks the handle it needs. The digest gathered by `write` is what `complete` compares with the
 * file on disk. Failures of these calls come back as a `Result`; those of clean-up are ignored.
 */
#include "win32_update_installer.h"

#include "gcrypt_handles.h"
#include "win32_error_text.h"
#include "win32_handle.h"
#include "win32_user_security.h"

#include <algorithm>
#include <array>
#include <objbase.h>
#include <random>
#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

namespace quillarby::desktop::windows_host {
namespace {

constexpr std::wstring_view kFolderPrefix = L"package-";
constexpr wchar_t kFileName[] = L"quillarby-update.exe";
// The system's answer when a program's manifest asks for an administrator's rights
// (ERROR_ELEVATION_REQUIRED, which the toolchain's headers lack).
constexpr DWORD kElevationRequired = 740;

/// SHA-256 over the bytes handed to it.
class Sha256 {
public:
    Sha256() {
        gcry_md_hd_t digest = nullptr;
        if (updater::gcrypt_ready() && gcry_md_open(&digest, GCRY_MD_SHA256, 0) == 0) {
            digest_.reset(digest);
        }
    }
    bool ready() const { return digest_ != nullptr; }
    void add(std::string_view bytes) { gcry_md_write(digest_.get(), bytes.data(), bytes.size()); }
    // Reading ends the hash, so this comes after the last `add`. The result is the 32 raw bytes,
    // not hexadecimal text, and may hold zero bytes, hence the explicit length.
    std::string finish() {
        const auto* value = gcry_md_read(digest_.get(), GCRY_MD_SHA256);
        return std::string(reinterpret_cast<const char*>(value), 32);
    }

private:
    updater::Digest digest_;
};

Result<> write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile counts in 32 bits, so a large buffer goes out in pieces of at most 1 GiB: 2.5
        // GiB takes pieces of 1, 1 and 0.5 when each is written whole.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return failure(last_error_text());
        }
        if (written == 0) {
            return failure("failed to write whole buffer");
        }
        // Only what was really written is dropped, so a short write goes on from where it stopped.
        bytes.remove_prefix(written);
    }
    return {};
}

// The digest of the whole file, read from its start through `file`.
Result<std::string> digest_of(HANDLE file) {
    Sha256 digest;
    if (!digest.ready()) {
        return failure("The update package's digest cannot be computed.");
    }
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        return failure(last_error_text());
    }
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            return failure(last_error_text());
        }
        // A successful read of no bytes is the end of the file. With full reads, 150000 bytes come
        // as 65536, 65536 and 18928, then 0.
        if (got == 0) {
            return digest.finish();
        }
        digest.add(std::string_view(buffer.data(), got));
    }
}

// The constructor of `Win32PackageFiles` finds leftovers by this prefix. Sixteen digits of four
// random bits give 64 bits; should the name be taken all the same, `create` fails and does not try
// another.
std::wstring random_folder_name() {
    std::random_device random;
    std::wstring name(kFolderPrefix);
    constexpr wchar_t digits[] = L"0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        name.push_back(digits[random() % 16]);
    }
    return name;
}

/// COM in a single-threaded apartment on the calling thread while the scope lives, unless the
/// thread has COM of another kind already (which it keeps).
class ComScope {
public:
    ComScope()
        : entered_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        // S_OK and S_FALSE (the thread had the same kind of COM already) both count as success and
        // need one CoUninitialize each; a failed call must have none.
        if (entered_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool entered_;
};

class Win32PackageFile final : public updater::PackageFile {
public:
    // `path_` is made from the member `folder_`, as the parameter has been moved from by then;
    // this relies on `folder_` being declared first.
    Win32PackageFile(std::filesystem::path folder, UniqueHandle writer, PromptOwner prompt_owner)
        : folder_(std::move(folder)), path_(folder_ / kFileName), writer_(std::move(writer)),
          prompt_owner_(std::move(prompt_owner)) {}

    ~Win32PackageFile() override {
        // Neither handle shares deletion, so both must be closed before DeleteFileW can succeed.
        // RemoveDirectoryW takes only an empty folder, so one whose file stays is left for a later
        // run to clear.
        writer_.reset();
        reader_.reset();
        // A started installer keeps its file (and so its folder) until it ends.
        DeleteFileW(path_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    Win32PackageFile(const Win32PackageFile&) = delete;
    Win32PackageFile& operator=(const Win32PackageFile&) = delete;

    Result<> write(std::string_view bytes) override {
        if (!writer_) {
            return failure("The update package is already complete.");
        }
        if (!written_.ready()) {
            return failure("The update package's digest cannot be computed.");
        }
        if (auto wrote = write_all(writer_.get(), bytes); !wrote) {
            return wrote;
        }
        // Hashed only once written. A write that fails part way leaves bytes in the file that the
        // digest lacks, which `complete` would then find.
        written_.add(bytes);
        return {};
    }

    Result<> complete() override {
        if (!writer_) {
            return failure("The update package is already complete.");
        }
        if (!FlushFileBuffers(writer_.get())) {
            return failure(last_error_text());
        }
        const std::string expected = written_.finish();
        // A file still open for writing cannot be started; the handle that keeps it lets others
        // read it (the installer's start does) but never write, rename or delete it.
        writer_.reset();
        // Sharing reads alone makes this open fail while another handle has the file open for
        // writing. The reparse flag opens a link itself instead of following it to another file.
        reader_ = UniqueHandle(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!reader_) {
            return failure(last_error_text());
        }
        // Read through the handle that stays open, so the file compared is the file held. A change
        // made between the two handles shows as a different digest.
        const auto held = digest_of(reader_.get());
        if (!held) {
            return failure(held.error());
        }
        if (*held != expected) {
            reader_.reset();
            return failure("The update package changed after it was written.");
        }
        return {};
    }

    Result<> start() override {
        if (!reader_) {
            return failure("The update package is not complete.");
        }
        // CreateProcessW may change the command line in place, so it gets a buffer of its own. The
        // quotes keep a path with spaces as one argument.
        std::wstring command_line = L"\"" + path_.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (CreateProcessW(path_.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                           CREATE_NEW_PROCESS_GROUP, nullptr, folder_.c_str(), &startup,
                           &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return {};
        }
        const DWORD code = GetLastError();
        if (code != kElevationRequired) {
            return failure("Unable to start the update: " + win32_error_text(code));
        }
        // An installer that asks for an administrator's rights is started through the shell,
        // which asks the user, in front of the program's window.
        return start_through_shell(path_, folder_, prompt_owner_ ? prompt_owner_() : nullptr);
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
    UniqueHandle writer_;
    UniqueHandle reader_;
    Sha256 written_;
    PromptOwner prompt_owner_;
};

} // namespace

Result<> start_through_shell(const std::filesystem::path& program,
                             const std::filesystem::path& folder, HWND owner) {
    const ComScope com;
    SHELLEXECUTEINFOW shell{};
    shell.cbSize = sizeof(shell);
    // NOASYNC makes the call finish the launch before it returns, which matters because `com` ends
    // with this function. NO_UI keeps the shell's error boxes away; the caller gets the error.
    shell.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    shell.hwnd = owner;
    shell.lpVerb = L"open";
    shell.lpFile = program.c_str();
    shell.lpDirectory = folder.c_str();
    shell.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&shell)) {
        return failure("Unable to start the update: " + last_error_text());
    }
    return {};
}

Win32PackageFiles::Win32PackageFiles(std::filesystem::path folder, PromptOwner prompt_owner)
    : folder_(std::move(folder)), prompt_owner_(std::move(prompt_owner)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    // When the folder cannot be opened the iterator starts at its end and nothing is removed.
    // Entries without the prefix are left alone.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored)) {
        if (entry.path().filename().wstring().starts_with(kFolderPrefix)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

Result<std::unique_ptr<updater::PackageFile>> Win32PackageFiles::create() {
    if (folder_.empty()) {
        return failure("The folder for update packages is unknown.");
    }
    const auto user = current_user_sid();
    if (!user) {
        return failure(user.error());
    }
    auto security = OwnerOnlySecurity::create(*user);
    if (!security) {
        return failure(security.error());
    }
    // A fresh folder each time: one that exists already is never used.
    const std::filesystem::path folder = folder_ / random_folder_name();
    // The access list is set by the call that makes the folder, so the folder never exists without
    // it. Only the last part of the path is made here: `folder_` must exist.
    if (!CreateDirectoryW(folder.c_str(), (*security)->attributes())) {
        return failure(last_error_text());
    }
    UniqueHandle writer(CreateFileW((folder / kFileName).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!writer) {
        // Kept before RemoveDirectoryW, which may set an error of its own.
        const std::string error = last_error_text();
        RemoveDirectoryW(folder.c_str());
        return failure(error);
    }
    return std::unique_ptr<updater::PackageFile>(
        std::make_unique<Win32PackageFile>(folder, std::move(writer), prompt_owner_));
}

std::filesystem::path update_packages_folder(const std::string& identifier) {
    wchar_t* raw = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw)) &&
        raw != nullptr) {
        folder = std::filesystem::path(raw) / std::filesystem::u8path(identifier) / L"updates";
    }
    // Freed whether the call succeeded or not; CoTaskMemFree accepts null.
    CoTaskMemFree(raw);
    return folder;
}

} // namespace quillarby::desktop::windows_host
