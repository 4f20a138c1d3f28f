#pragma once
// Update packages on Windows: each written into a fresh folder that admits the user alone
// (a protected access list granting only the user's own account), as "quillarby-update.exe",
// created new, never through a name that existed. Completing the package reopens it so that
// nobody may write, rename or delete it while it is held, and reads it back: the bytes that
// will run must be the bytes that were written (and verified while they were written). Starting
// runs that held file without arguments, detached from this program, asking for elevation when
// the installer needs it. A package's folder goes with it (a running installer keeps its own
// file until it ends); folders left by an earlier run are removed when the updater starts.

#include "update_transport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <windows.h>

namespace quillarby::desktop::windows_host {

/// The window that owns the elevation prompt of an installer (the program's main window), asked
/// for on the installing thread when the prompt is about to show; null for none.
using PromptOwner = std::function<HWND()>;

class Win32PackageFiles final : public updater::PackageFiles {
public:
    /// `folder` (the updater's own, in the user's local application data) is created when
    /// missing; leftovers of earlier runs in it are removed.
    explicit Win32PackageFiles(std::filesystem::path folder, PromptOwner prompt_owner = {});
    Result<std::unique_ptr<updater::PackageFile>> create() override;

private:
    std::filesystem::path folder_;
    PromptOwner prompt_owner_;
};

/// Starts `program` through the shell (in `folder`, without arguments), which asks the user for
/// an administrator's rights when the program needs them, in a prompt owned by `owner`. The
/// calling thread gets COM for the call, as the shell's extensions may need it; a thread that
/// already has COM keeps it as it was.
Result<> start_through_shell(const std::filesystem::path& program,
                             const std::filesystem::path& folder, HWND owner);

/// The updater's folder for packages: `<local application data>\<identifier>\updates`; empty
/// when the system names no such folder.
std::filesystem::path update_packages_folder(const std::string& identifier);

} // namespace quillarby::desktop::windows_host
