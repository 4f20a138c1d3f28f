#include "windows_updater.h"

#include "win32_update_installer.h"
#include "winhttp_update_transport.h"

namespace quillarby::desktop::windows_host {

UpdaterParts windows_updater_parts(const std::string& identifier) {
    return UpdaterParts{make_winhttp_update_transport(),
                        std::make_shared<Win32PackageFiles>(update_packages_folder(identifier)),
                        std::nullopt};
}

} // namespace quillarby::desktop::windows_host
