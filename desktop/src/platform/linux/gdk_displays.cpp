/*
 * Reads the default GDK display's monitors anew on each call and scales each one's bounds and work
 * area by that monitor's own factor.
 */
#include "gdk_displays.h"

#include <algorithm>
#include <gdk/gdk.h>

namespace quillarby::desktop::linux_host {
namespace {

// GDK's geometry is in logical units: with factor 2, a 1280x720 area at 1920,0 becomes 2560x1440
// at 3840,0.
MonitorBounds physical(const GdkRectangle& area, int factor) {
    return MonitorBounds{area.x * factor, area.y * factor, area.width * factor,
                         area.height * factor};
}

} // namespace

std::vector<MonitorInfo> GdkDisplays::monitors() const {
    std::vector<MonitorInfo> monitors;
    GdkDisplay* display = gdk_display_get_default();
    // Without a default display there is nothing to ask, and the answer is an empty list.
    if (display == nullptr) {
        return monitors;
    }
    const int count = gdk_display_get_n_monitors(display);
    for (int index = 0; index < count; ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        const int factor = std::max(1, gdk_monitor_get_scale_factor(monitor));
        GdkRectangle bounds{};
        GdkRectangle work_area{};
        gdk_monitor_get_geometry(monitor, &bounds);
        gdk_monitor_get_workarea(monitor, &work_area);
        monitors.push_back(MonitorInfo{physical(bounds, factor), physical(work_area, factor),
                                       static_cast<double>(factor)});
    }
    return monitors;
}

} // namespace quillarby::desktop::linux_host
