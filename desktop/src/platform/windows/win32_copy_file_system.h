#pragma once
// `CopyFileSystem` on Windows: sources opened for reading while others may read, write, delete
// or rename them; links followed to what they name; targets created with CREATE_NEW (a name
// that exists, as a file, a folder or a link, is never written through); errors as the system's
// message with " (os error N)".

#include "file_copy/copy_file_system.h"

namespace quillarby::desktop::windows_host {

class Win32CopyFileSystem final : public CopyFileSystem {
public:
    Result<bool> is_directory(const std::filesystem::path& path) override;
    Result<std::unique_ptr<CopySource>> open_source(const std::filesystem::path& path) override;
    tl::expected<std::unique_ptr<CopyTarget>, CreateFailure>
    create_new(const std::filesystem::path& path) override;
};

} // namespace quillarby::desktop::windows_host
