#pragma once
// Windows processes for the sidecar supervisor. The sidecar file is held open for reading with
// read sharing only, from the check until the child runs, so nobody can rewrite, replace, rename
// or delete the file that was hashed before it is started from its path. The child starts
// suspended, without a console window, with piped standard streams and only those handles
// inherited; it is placed in a job object of its own and then resumed. Every process it starts
// joins that job, so the tree kill ends the job, and when the last handle to the job goes (the
// child's handle and its event reader are both gone, or the desktop program ends) whatever still
// runs in it ends too.

#include "sidecar/child_process.h"

namespace quillarby::desktop::windows_host {

class Win32ProcessLauncher final : public sidecar::ProcessLauncher {
public:
    Result<std::unique_ptr<sidecar::ExecutableFile>>
    open_executable(const std::filesystem::path& path) override;
    Result<sidecar::SpawnedChild> spawn(sidecar::ExecutableFile& file,
                                        const sidecar::EnvironmentAdditions& additions) override;
};

} // namespace quillarby::desktop::windows_host
