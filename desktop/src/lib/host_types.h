#pragma once
// Small value types shared by the host core and its platform adapters.

#include "result.h"

#include <cstdint>

namespace quillarby::desktop {

/// A window's outer position, physical pixels of the virtual screen.
struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

/// A window's inner (content) size, physical pixels.
struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

/// A monitor's full bounds (not its work area), physical pixels.
struct MonitorBounds {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

/// A monitor: its full bounds and its work area (without panels and task bars) in physical
/// pixels of the virtual screen, and its scale factor.
struct MonitorInfo {
    MonitorBounds bounds;
    MonitorBounds work_area;
    double scale_factor = 1;
};

/// A timer of the event loop (platform.h); 0 is never a timer.
using TimerId = std::uint64_t;

/// The border or corner of a window that a resize drag moves.
enum class ResizeEdge {
    north,
    south,
    east,
    west,
    north_east,
    north_west,
    south_east,
    south_west,
};

/// A point on the screen as the tray icon reports it, physical pixels.
struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

} // namespace quillarby::desktop
