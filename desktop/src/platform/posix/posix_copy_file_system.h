#pragma once
// `CopyFileSystem` on POSIX: sources opened read-only without blocking on special files, targets
// created with O_EXCL (a name that exists, even as a dangling link, is never written through),
// interrupted reads and writes retried, errors in the host core's "(os error N)" form.

#include "file_copy/copy_file_system.h"

namespace quillarby::desktop {

class PosixCopyFileSystem final : public CopyFileSystem {
public:
    Result<bool> is_directory(const std::filesystem::path& path) override;
    Result<std::unique_ptr<CopySource>> open_source(const std::filesystem::path& path) override;
    tl::expected<std::unique_ptr<CopyTarget>, CreateFailure>
    create_new(const std::filesystem::path& path) override;
};

} // namespace quillarby::desktop
