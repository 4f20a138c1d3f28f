#include "linux_updater.h"

#include "curl_update_transport.h"
#include "private_package_files.h"

namespace quillarby::desktop::linux_host {

std::shared_ptr<updater::UpdaterService>
make_linux_updater(const AppContext& context, const std::filesystem::path& package_folder,
                   const std::optional<UpdaterTestSettings>& test_settings) {
    nlohmann::json setting = context.config.plugin_settings.value("updater", nlohmann::json());
    CurlTransportOptions transport;
    if (test_settings) {
        setting = {{"endpoints", {test_settings->endpoint}}, {"pubkey", test_settings->pubkey}};
        transport.extra_ca_file = test_settings->extra_ca_file;
    }
    return std::make_shared<updater::UpdaterService>(
        updater::read_updater_settings(setting, updater::build_platform_key(),
                                       context.package.version),
        make_curl_update_transport(std::move(transport)),
        std::make_shared<PrivatePackageFiles>(package_folder));
}

} // namespace quillarby::desktop::linux_host
