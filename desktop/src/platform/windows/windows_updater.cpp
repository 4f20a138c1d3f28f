#include "windows_updater.h"

#include "win32_update_installer.h"
#include "winhttp_update_transport.h"

namespace quillarby::desktop::windows_host {

std::shared_ptr<updater::UpdaterService> make_windows_updater(const AppContext& context) {
    return std::make_shared<updater::UpdaterService>(
        updater::read_updater_settings(
            context.config.plugin_settings.value("updater", nlohmann::json()),
            updater::build_platform_key(), context.package.version),
        make_winhttp_update_transport(),
        std::make_shared<Win32PackageFiles>(update_packages_folder(context.config.identifier)));
}

} // namespace quillarby::desktop::windows_host
