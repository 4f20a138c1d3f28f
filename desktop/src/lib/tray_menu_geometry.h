#pragma once
// The tray menu's size and place: its width is fixed, its height is what its page measured
// (within limits), and it opens centred above the click point (or below it when there is no room
// above), always inside the work area of the monitor under the point.

#include "host_types.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillarby::desktop {

/// Logical pixels.
inline constexpr double kTrayMenuWidth = 288;
inline constexpr double kTrayMenuInitialHeight = 360;
inline constexpr double kTrayMenuMinHeight = 140;
inline constexpr double kTrayMenuMaxHeight = 460;
/// Physical pixels between the click point and the menu's nearest edge (not scaled).
inline constexpr std::int32_t kTrayMenuGap = 8;

/// `value` brought to the nearest whole number (halves away from zero), limited to the signed
/// 32-bit range; not-a-number gives 0.
std::int32_t nearest_pixel(double value);

/// The height to use for a height the page measured: raised to the next whole number, then
/// clamped to 140..460. Nothing for a height that is not a finite number.
std::optional<double> accepted_tray_menu_height(double measured);

/// The menu's size in physical pixels for `height` logical pixels at `scale`.
PhysicalSize tray_menu_physical_size(double height, double scale);

/// The monitor whose bounds hold the point, its coordinates cut to whole pixels; no nearest
/// monitor stands in. Nothing for a point on no monitor (or not a finite point).
std::optional<MonitorInfo> monitor_holding(const std::vector<MonitorInfo>& monitors,
                                           ScreenPoint point);

/// Where the top-left corner of a menu `height` logical pixels high goes for a click at `point`
/// on `monitor` (physical pixels): centred on the point (the half-width division truncates), its
/// bottom edge 8 pixels above the point, or its top edge 8 pixels below it when the menu would
/// start above the work area; then kept inside the work area, its left or top edge winning when
/// the menu is wider or higher than the work area.
PhysicalPosition tray_menu_position(const MonitorInfo& monitor, ScreenPoint point, double height);

} // namespace quillarby::desktop
