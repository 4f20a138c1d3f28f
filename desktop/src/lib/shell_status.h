#pragma once
// Replies of the status commands: the shell status and the sidecar endpoint.

#include "command.h"
#include "host_seams.h"
#include "sidecar_service.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quillarby::desktop {

/// Which desktop integrations are active.
struct ShellStatus {
    bool tray = true;
    /// The toggle chord as it was requested, or empty when none is registered.
    std::string global_shortcut;
    /// "ready" or "endpoints disabled".
    std::string updater;
    bool single_instance = true;
    bool operator==(const ShellStatus&) const = default;
};

/// "ready" when the plug-in settings' `updater` object holds a non-empty `endpoints` array and
/// the platform has an updater, else "endpoints disabled".
std::string updater_status(const nlohmann::json& plugin_settings, bool updater_available = true);

/// Builds the status; a poisoned shortcut lock stops the program. Without an updater on this
/// platform (`updater_available` false) the updater reads "endpoints disabled" whatever is
/// configured.
ShellStatus shell_status(GlobalShortcutState& shortcut, const nlohmann::json& plugin_settings,
                         bool updater_available);

/// The reply object: keys `tray`, `globalShortcut`, `updater`, `singleInstance` in this order.
nlohmann::ordered_json shell_status_json(const ShellStatus& status);

/// `{"port":…,"token":…}` in this order, or null without an endpoint.
nlohmann::ordered_json sidecar_endpoint_json(const std::optional<SidecarEndpoint>& endpoint);

} // namespace quillarby::desktop
