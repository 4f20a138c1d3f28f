#pragma once
// Finding monitors by position, for placing windows (the tray menu at the tray icon).

#include "host_types.h"

#include <optional>
#include <vector>

namespace quillarby::desktop {

/// True when the point lies within the bounds (left and top edges inclusive, right and bottom
/// exclusive).
bool contains(const MonitorBounds& bounds, ScreenPoint point);

/// The monitor whose bounds hold the point; when none does, the monitor nearest to it; nothing
/// without monitors.
std::optional<MonitorInfo> monitor_at(const std::vector<MonitorInfo>& monitors, ScreenPoint point);

} // namespace quillarby::desktop
