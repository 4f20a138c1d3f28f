/*
 * Gathers the state of the desktop integrations and turns it, and the sidecar endpoint, into JSON
 * replies. The updater text comes from the settings, the chord from the shared shortcut state.
 */
#include "shell_status.h"

namespace quillarby::desktop {

std::string updater_status(const nlohmann::json& plugin_settings, bool updater_available) {
    // Each level's type is checked before it is searched, so settings of an unexpected shape, or
    // an empty endpoints array, read as disabled.
    if (updater_available && plugin_settings.is_object()) {
        const auto updater = plugin_settings.find("updater");
        if (updater != plugin_settings.end() && updater->is_object()) {
            const auto endpoints = updater->find("endpoints");
            if (endpoints != updater->end() && endpoints->is_array() && !endpoints->empty()) {
                return "ready";
            }
        }
    }
    return "endpoints disabled";
}

ShellStatus shell_status(GlobalShortcutState& shortcut, const nlohmann::json& plugin_settings,
                         bool updater_available) {
    ShellStatus status;
    {
        // The inner scope releases the lock once the chord is copied; with nothing registered the
        // text stays empty.
        auto registered = shortcut.lock_or_stop(kGlobalShortcutPoisoned);
        if (*registered) {
            status.global_shortcut = (*registered)->requested_chord;
        }
    }
    status.updater = updater_status(plugin_settings, updater_available);
    return status;
}

nlohmann::ordered_json shell_status_json(const ShellStatus& status) {
    // The ordered type keeps keys as inserted, where plain nlohmann::json would sort them by name.
    nlohmann::ordered_json json;
    json["tray"] = status.tray;
    json["globalShortcut"] = status.global_shortcut;
    json["updater"] = status.updater;
    json["singleInstance"] = status.single_instance;
    return json;
}

nlohmann::ordered_json sidecar_endpoint_json(const std::optional<SidecarEndpoint>& endpoint) {
    if (!endpoint) {
        // Converts to a JSON null, not an empty object.
        return nullptr;
    }
    nlohmann::ordered_json json;
    json["port"] = endpoint->port;
    json["token"] = endpoint->token;
    return json;
}

} // namespace quillarby::desktop
