/*
 * Finds the monitor for a screen point: the first one containing it, otherwise the one with the
 * smallest squared distance. Coordinates are widened to double before adding, so an edge cannot
 * overflow 32 bits.
 */
#include "monitors.h"

#include <algorithm>
#include <limits>

namespace quillarby::desktop {
namespace {

// Squared distance from the point to the nearest point of the bounds.
double distance_squared(const MonitorBounds& bounds, ScreenPoint point) {
    const double right = static_cast<double>(bounds.left) + bounds.width;
    const double bottom = static_cast<double>(bounds.top) + bounds.height;
    // At most one outer term is positive, and 0 wins inside the span. With left 0 and width 1920,
    // x = 2000 gives max(-2000, 0, 80) = 80.
    const double dx = std::max({static_cast<double>(bounds.left) - point.x, 0.0, point.x - right});
    const double dy = std::max({static_cast<double>(bounds.top) - point.y, 0.0, point.y - bottom});
    return dx * dx + dy * dy;
}

} // namespace

bool contains(const MonitorBounds& bounds, ScreenPoint point) {
    return point.x >= bounds.left && point.y >= bounds.top &&
           point.x < static_cast<double>(bounds.left) + bounds.width &&
           point.y < static_cast<double>(bounds.top) + bounds.height;
}

std::optional<MonitorInfo> monitor_at(const std::vector<MonitorInfo>& monitors, ScreenPoint point) {
    const MonitorInfo* nearest = nullptr;
    double nearest_distance = std::numeric_limits<double>::infinity();
    for (const auto& monitor : monitors) {
        if (contains(monitor.bounds, point)) {
            return monitor;
        }
        // The strict comparison keeps the earlier monitor on a tie.
        if (const double distance = distance_squared(monitor.bounds, point);
            distance < nearest_distance) {
            nearest = &monitor;
            nearest_distance = distance;
        }
    }
    if (nearest == nullptr) {
        return std::nullopt;
    }
    return *nearest;
}

} // namespace quillarby::desktop
