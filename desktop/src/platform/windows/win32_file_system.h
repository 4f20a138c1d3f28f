#pragma once
// The program's file system on Windows. Writing in place (the `write_text_file` command) goes
// through the system's own file calls, so that its errors carry the system's message and error
// code ("Access is denied (os error 5)") rather than the C runtime's translation of them; the
// rest is the portable file system's.

#include "std_file_system.h"

namespace quillarby::desktop::windows_host {

class Win32FileSystem final : public FileSystem {
public:
    std::optional<std::string> read_file(const std::filesystem::path& path) override;
    Result<> write_file_whole(const std::filesystem::path& path, std::string_view bytes) override;
    /// Opens the file itself (created when missing, emptied when present; its attributes and
    /// links stay) and writes every byte, going on after a partial write.
    Result<> write_file_in_place(const std::filesystem::path& path,
                                 std::string_view bytes) override;
    Result<> create_directories(const std::filesystem::path& path) override;

private:
    StdFileSystem portable_;
};

} // namespace quillarby::desktop::windows_host
