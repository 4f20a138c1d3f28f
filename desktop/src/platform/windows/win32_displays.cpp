/*
 * Lists the monitors through `EnumDisplayMonitors`, which calls `add_monitor` for each one before
 * it returns; the `LPARAM` carries the address of the caller's vector.
 */
#include "win32_displays.h"

// clang-format off
#include <windows.h>
#include <shellscalingapi.h>
// clang-format on

namespace quillarby::desktop::windows_host {
namespace {

MonitorBounds bounds_of(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) {
        // TRUE continues the enumeration, so a monitor whose details cannot be read is left out
        // and the rest are still listed.
        return TRUE;
    }
    UINT dpi_x = 96;
    UINT dpi_y = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) || dpi_x == 0) {
        dpi_x = 96;
    }
    auto* monitors = reinterpret_cast<std::vector<MonitorInfo>*>(list);
    // 144 DPI gives 1.5; the fallback of 96 gives 1.0.
    monitors->push_back({bounds_of(info.rcMonitor), bounds_of(info.rcWork), dpi_x / 96.0});
    return TRUE;
}

} // namespace

std::vector<MonitorInfo> Win32Displays::monitors() const {
    std::vector<MonitorInfo> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, &add_monitor, reinterpret_cast<LPARAM>(&monitors))) {
        return {};
    }
    return monitors;
}

} // namespace quillarby::desktop::windows_host
