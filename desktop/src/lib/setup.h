#pragma once
// The setup hook: run once when the event loop is ready and the windows `main` and `chat` exist
// (hidden). Registers the toggle shortcut (falling back to the default chord once), builds the
// tray icon and the tray-menu window, restores, shows and focuses the main window, and starts
// the sidecar last.

#include "app_context.h"
#include "host_services.h"

#include <string>
#include <string_view>

namespace quillarby::desktop {

/// Runs the setup steps; an error text (tray icon, showing the main window, the sidecar) ends
/// start-up. A missing tray or sidecar seam skips its steps; a missing shortcut seam counts as
/// a failed registration.
Result<> setup_app(const AppContext& context, HostServices services, const HostSeams& seams);

/// "Failed to setup app: error encountered during setup hook: <error>"
std::string setup_hook_failure_message(std::string_view error);

/// "Failed to setup app: <error>", for a configured window that cannot be created.
std::string window_creation_failure_message(std::string_view error);

} // namespace quillarby::desktop
