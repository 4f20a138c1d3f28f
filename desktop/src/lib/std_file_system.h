#pragma once
// The portable `FileSystem` on the C++ standard library: writes in place, and whole-file
// replacement through a temporary file beside the target and a rename.

#include "platform.h"

namespace quillarby::desktop {

/// "<system message> (os error <code>)", the form in which system errors reach the pages.
std::string os_error_text(const std::error_code& error);

class StdFileSystem final : public FileSystem {
public:
    std::optional<std::string> read_file(const std::filesystem::path& path) override;
    Result<> write_file_whole(const std::filesystem::path& path, std::string_view bytes) override;
    Result<> write_file_in_place(const std::filesystem::path& path,
                                 std::string_view bytes) override;
    Result<> create_directories(const std::filesystem::path& path) override;
};

} // namespace quillarby::desktop
