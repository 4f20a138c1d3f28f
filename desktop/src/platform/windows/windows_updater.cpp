/*
 * Joins the WinHTTP transport with an installer whose package folder is derived from the program's
 * identifier, and leaves both overrides empty.
 */
#include "windows_updater.h"

#include "win32_update_installer.h"
#include "winhttp_update_transport.h"

namespace quillarby::desktop::windows_host {

// The prompt owner is moved on into the installer, which outlives this call.
UpdaterParts windows_updater_parts(const std::string& identifier, PromptOwner prompt_owner) {
    return UpdaterParts{.transport = make_winhttp_update_transport(),
                        .installer = std::make_shared<Win32PackageFiles>(
                            update_packages_folder(identifier), std::move(prompt_owner)),
                        .setting_override = std::nullopt,
                        // The configured endpoint is the Windows program's own.
                        .endpoint = std::nullopt};
}

} // namespace quillarby::desktop::windows_host
