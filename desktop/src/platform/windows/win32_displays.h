#pragma once
// The monitors of the desktop on Windows: full bounds, work area and scale factor.

#include "platform.h"

namespace quillarby::desktop::windows_host {

class Win32Displays final : public Displays {
public:
    /// Every monitor in the system's order; the scale factor is the monitor's effective DPI
    /// over 96.
    std::vector<MonitorInfo> monitors() const override;
};

} // namespace quillarby::desktop::windows_host
