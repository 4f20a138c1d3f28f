#pragma once
// Small value types shared by the host core and its platform adapters.

#include <cstdint>
#include <optional>
#include <string>

namespace quillarby::desktop {

/// Success (nothing), or the text of what failed.
using MaybeError = std::optional<std::string>;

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

/// A point on the screen as the tray icon reports it, physical pixels.
struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

} // namespace quillarby::desktop
