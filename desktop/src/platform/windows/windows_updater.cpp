#include "windows_updater.h"

#include "win32_update_installer.h"
#include "winhttp_update_transport.h"

namespace quillarby::desktop::windows_host {

UpdaterParts windows_updater_parts(const std::string& identifier, PromptOwner prompt_owner) {
    // The configured endpoint is the Windows program's own.
    return UpdaterParts{.transport = make_winhttp_update_transport(),
                        .installer = std::make_shared<Win32PackageFiles>(
                            update_packages_folder(identifier), std::move(prompt_owner))};
}

} // namespace quillarby::desktop::windows_host
