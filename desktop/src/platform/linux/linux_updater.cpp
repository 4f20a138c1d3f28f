/*
 * Gathers what the updater needs on Linux: a curl transport, a package store in the given folder
 * and the address set at build time. Test settings, when passed, add a JSON override and an extra
 * certificate file.
 */
#include "linux_updater.h"

#include "curl_update_transport.h"
#include "private_package_files.h"

namespace quillarby::desktop::linux_host {

const std::string_view kLinuxUpdateEndpoint = QUILLARBY_LINUX_UPDATE_ENDPOINT;

UpdaterParts linux_updater_parts(const std::filesystem::path& package_folder,
                                 const std::optional<UpdaterTestSettings>& test_settings) {
    CurlTransportOptions transport;
    std::optional<nlohmann::json> setting;
    if (test_settings) {
        setting = nlohmann::json{{"endpoints", {test_settings->endpoint}},
                                 {"pubkey", test_settings->pubkey}};
        transport.extra_ca_file = test_settings->extra_ca_file;
    }
    // The built-in address is filled in even with test settings; the test address travels only in
    // the override.
    return UpdaterParts{.transport = make_curl_update_transport(std::move(transport)),
                        .installer = std::make_shared<PrivatePackageFiles>(package_folder),
                        .setting_override = std::move(setting),
                        .endpoint = std::string(kLinuxUpdateEndpoint)};
}

} // namespace quillarby::desktop::linux_host
