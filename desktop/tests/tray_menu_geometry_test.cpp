/*
 * Checks the arithmetic that sizes the tray menu and places it next to a click, with plain values
 * and no windows. The steps build on each other: a measured height is accepted or dropped, scaled
 * to physical pixels, and then used to place the menu within the work area of the monitor that
 * holds the click. The expected numbers fix the rounding of each step, which differs: heights
 * round up, pixels round to the nearest, and the monitor lookup truncates.
 */
#include "tray_menu_geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace quillarby::desktop {
namespace {

MonitorInfo monitor(MonitorBounds bounds, MonitorBounds work_area, double scale = 1) {
    return MonitorInfo{bounds, work_area, scale};
}

struct PlacementCase {
    const char* name;
    MonitorInfo monitor;
    ScreenPoint click;
    double height;
    PhysicalPosition expected;
};

// The menu is centred on the click and sits 8 pixels above it, or 8 below when there is no room
// above, and is then clamped to the work area. First case: x is 1900 - 144 = 1756, clamped to 1920
// - 288 = 1632; y is 1060 - 8 - 360 = 692, clamped to 1040 - 360 = 680. The gap is not scaled: at
// scale 2, y is 1500 - 8 - 400 = 1092.
TEST(TrayMenuPlacement, KeepsTheMenuBesideThePointAndInsideTheWorkArea) {
    const MonitorBounds screen{0, 0, 1920, 1080};
    // At scale 1.1 the width is 316.8, rounded to 317, and half of it is cut to 158, so x is 1000
    // - 158 = 842. If the menu is larger than the work area, the left and top edges win over the
    // right and bottom ones.
    const PlacementCase cases[] = {
        {"taskbar at the bottom: clamped to the right and bottom edges",
         monitor(screen, {0, 0, 1920, 1040}),
         {1900, 1060},
         360,
         {1632, 680}},
        {"taskbar at the top: below the point, on the top edge",
         monitor(screen, {0, 40, 1920, 1040}),
         {960, 20},
         360,
         {816, 40}},
        {"taskbar at the top, lower click: below the point by the gap",
         monitor(screen, {0, 40, 1920, 1040}),
         {960, 300},
         360,
         {816, 308}},
        {"taskbar on the left: held at the left edge",
         monitor(screen, {48, 0, 1872, 1080}),
         {20, 540},
         360,
         {48, 172}},
        {"taskbar on the right: held at the right edge",
         monitor(screen, {0, 0, 1872, 1080}),
         {1900, 540},
         360,
         {1584, 172}},
        {"exactly room above: the bottom edge 8 pixels above the point",
         monitor(screen, {0, 0, 1920, 1040}),
         {960, 368},
         360,
         {816, 0}},
        {"one pixel short of room above: below the point",
         monitor(screen, {0, 0, 1920, 1040}),
         {960, 367},
         360,
         {816, 375}},
        {"scale 1.5: 432 x 540 physical",
         monitor({0, 0, 2880, 1620}, {0, 0, 2880, 1560}, 1.5),
         {2850, 1590},
         360,
         {2448, 1020}},
        {"scale 2: 576 x 400 physical, the click rounded half away from zero",
         monitor({0, 0, 3840, 2160}, {0, 0, 3840, 2100}, 2),
         {1000.5, 1500},
         200,
         {713, 1092}},
        {"odd width: the half-width division truncates",
         monitor(screen, {0, 0, 1920, 1040}, 1.1),
         {1000, 800},
         200,
         {842, 572}},
        {"a monitor left of the primary one",
         monitor({-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040}),
         {-10.7, 1060},
         200,
         {-288, 840}},
        {"a work area narrower and lower than the menu: its left and top edges",
         monitor({0, 0, 200, 100}, {0, 0, 200, 100}),
         {100, 50},
         140,
         {0, 0}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(tray_menu_position(each.monitor, each.click, each.height), each.expected)
            << each.name;
    }
}

TEST(TrayMenuPlacement, FindsTheMonitorByTheTruncatedPointWithoutANearestFallback) {
    const std::vector<MonitorInfo> monitors{
        monitor({-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040}),
        monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 2),
    };
    // The two monitors have different scales, so the scale tells which one was found.
    const auto scale_at = [&](ScreenPoint point) -> std::optional<double> {
        const auto found = monitor_holding(monitors, point);
        return found ? std::optional(found->scale_factor) : std::nullopt;
    };
    EXPECT_EQ(scale_at({-0.9, 10}), 2) << "-0.9 cuts to 0, on the right-hand monitor";
    EXPECT_EQ(scale_at({-1.2, 10}), 1);
    EXPECT_EQ(scale_at({1919.9, 1079.9}), 2);
    EXPECT_EQ(scale_at({1920, 10}), std::nullopt) << "right edge excluded, no nearest monitor";
    EXPECT_EQ(scale_at({10, -1}), std::nullopt);
    // NaN and infinity have no whole-number value to compare, and must come out as no monitor.
    EXPECT_EQ(scale_at({std::nan(""), 10}), std::nullopt);
    EXPECT_EQ(scale_at({std::numeric_limits<double>::infinity(), 10}), std::nullopt);
    EXPECT_EQ(monitor_holding({}, {10, 10}), std::nullopt);
}

// The width is 288 before scaling, so scale 1.25 gives 360. Values beyond the 32-bit range stop at
// its limits instead of wrapping.
TEST(TrayMenuPlacement, SizesAtTheScaleAndRoundsHalvesAwayFromZero) {
    EXPECT_EQ(tray_menu_physical_size(360, 1), (PhysicalSize{288, 360}));
    EXPECT_EQ(tray_menu_physical_size(360, 1.5), (PhysicalSize{432, 540}));
    EXPECT_EQ(tray_menu_physical_size(141, 2), (PhysicalSize{576, 282}));
    EXPECT_EQ(tray_menu_physical_size(141, 1.25), (PhysicalSize{360, 176})) << "176.25";
    EXPECT_EQ(tray_menu_physical_size(150, 1.25), (PhysicalSize{360, 188})) << "187.5";
    EXPECT_EQ(nearest_pixel(-2.5), -3);
    EXPECT_EQ(nearest_pixel(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(nearest_pixel(-1e12), std::numeric_limits<std::int32_t>::min());
}

// Rounding up comes before the clamp to 140 through 460: 459.1 becomes 460 by rounding, while
// 460.2 becomes 461 and is cut back to 460. An infinite height is dropped, not clamped to the
// maximum.
TEST(TrayMenuHeight, RoundsUpThenClampsAndIgnoresNonFiniteHeights) {
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double measured;
        std::optional<double> accepted;
    } cases[] = {
        {359.4, 360},
        {360.5, 361},
        {100, 140},
        {0, 140},
        {-20, 140},
        {900, 460},
        {460.2, 460},
        {459.1, 460},
        {140.0001, 141},
        {std::nan(""), std::nullopt},
        {infinity, std::nullopt},
        {-infinity, std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(accepted_tray_menu_height(each.measured), each.accepted) << each.measured;
    }
}

} // namespace
} // namespace quillarby::desktop
