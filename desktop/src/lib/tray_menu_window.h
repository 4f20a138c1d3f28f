#pragma once
// The `tray-menu` window: not configured with the others, made by the tray when it starts.

#include "app_context.h"

namespace quillarby::desktop {

inline constexpr std::string_view kTrayMenuWindowLabel = "tray-menu";

/// The definition of the `tray-menu` window: frameless, transparent, hidden, kept on top.
WindowDefinition tray_menu_window_definition();

} // namespace quillarby::desktop
