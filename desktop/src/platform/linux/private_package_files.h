#pragma once
// Update packages on Linux: each in a fresh folder that only this user can open (mode 0700)
// under the updater's own folder, written through one descriptor and started from another
// opened on the same file when it was made, so the file that runs is the file whose bytes were
// verified, whatever happens to its name. A package's folder is removed with it; folders left
// by an earlier run that ended early are removed when the updater starts.

#include "update_transport.h"

#include <filesystem>
#include <memory>

namespace quillarby::desktop::linux_host {

class PrivatePackageFiles final : public updater::PackageFiles {
public:
    /// `folder` is created (mode 0700) when missing; leftovers of earlier runs are removed.
    explicit PrivatePackageFiles(std::filesystem::path folder);
    Result<std::unique_ptr<updater::PackageFile>> create() override;

private:
    std::filesystem::path folder_;
};

} // namespace quillarby::desktop::linux_host
