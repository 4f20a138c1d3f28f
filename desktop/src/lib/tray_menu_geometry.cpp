/*
 * Computes the tray menu's size and position purely from its arguments. Logical lengths are
 * multiplied by a scale and rounded through nearest_pixel in both, so the two agree on the menu's
 * pixels when given the same scale. Positions are added and subtracted in 64 bits and cut to 32
 * only at the end, so extreme coordinates cannot wrap.
 */
#include "tray_menu_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillarby::desktop {
namespace {

constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();

std::int32_t clamp_to_int32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// `value` no more than max(low, low + extent - size) and no less than `low`.
std::int64_t keep_inside(std::int64_t value, std::int64_t low, std::int64_t extent,
                         std::int64_t size) {
    // The outer max comes last so that `low` wins when the size exceeds the extent: low 0, extent
    // 200 and size 288 give the limit max(0, -88) = 0.
    return std::max(std::min(value, std::max(low, low + extent - size)), low);
}

} // namespace

std::int32_t nearest_pixel(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // The clamp must precede the cast, because casting a double outside the target's range is
    // undefined. Infinities end at the range's limits.
    return static_cast<std::int32_t>(std::clamp(std::round(value), kInt32Min, kInt32Max));
}

std::optional<double> accepted_tray_menu_height(double measured) {
    // Without this check NaN would pass through std::clamp unchanged and positive infinity would
    // become the maximum height.
    if (!std::isfinite(measured)) {
        return std::nullopt;
    }
    return std::clamp(std::ceil(measured), kTrayMenuMinHeight, kTrayMenuMaxHeight);
}

PhysicalSize tray_menu_physical_size(double height, double scale) {
    const auto to_size = [](double value) {
        return static_cast<std::uint32_t>(std::max<std::int32_t>(0, nearest_pixel(value)));
    };
    return PhysicalSize{to_size(kTrayMenuWidth * scale), to_size(height * scale)};
}

std::optional<MonitorInfo> monitor_holding(const std::vector<MonitorInfo>& monitors,
                                           ScreenPoint point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        return std::nullopt;
    }
    const auto x = static_cast<std::int64_t>(std::clamp(std::trunc(point.x), kInt32Min, kInt32Max));
    const auto y = static_cast<std::int64_t>(std::clamp(std::trunc(point.y), kInt32Min, kInt32Max));
    for (const auto& monitor : monitors) {
        const auto& bounds = monitor.bounds;
        // Right and bottom edges are exclusive: with left 0 and width 1920, x = 1919 is inside and
        // 1920 is not. If bounds overlap, the first monitor in the list wins.
        if (x >= bounds.left && y >= bounds.top && x < std::int64_t{bounds.left} + bounds.width &&
            y < std::int64_t{bounds.top} + bounds.height) {
            return monitor;
        }
    }
    return std::nullopt;
}

PhysicalPosition tray_menu_position(const MonitorInfo& monitor, ScreenPoint point, double height) {
    const std::int64_t width_px = nearest_pixel(kTrayMenuWidth * monitor.scale_factor);
    const std::int64_t height_px = nearest_pixel(height * monitor.scale_factor);
    const auto& area = monitor.work_area;

    // At scale 1 and height 360, a click at (1000, 1060) gives x = 1000 - 144 = 856 and y = 1060 -
    // 360 - 8 = 692. With the work area's top at 0, a click at y = 20 would give -348, so the menu
    // starts at 28 instead.
    const std::int64_t x = std::int64_t{nearest_pixel(point.x)} - width_px / 2;
    const std::int64_t click_y = nearest_pixel(point.y);
    const std::int64_t above = click_y - height_px - kTrayMenuGap;
    const std::int64_t y = above >= area.top ? above : click_y + kTrayMenuGap;
    return PhysicalPosition{clamp_to_int32(keep_inside(x, area.left, area.width, width_px)),
                            clamp_to_int32(keep_inside(y, area.top, area.height, height_px))};
}

} // namespace quillarby::desktop
