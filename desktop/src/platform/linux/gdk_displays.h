#pragma once
// The monitors of the GDK display, in physical pixels.

#include "platform.h"

namespace quillarby::desktop::linux_host {

class GdkDisplays final : public Displays {
public:
    std::vector<MonitorInfo> monitors() const override;
};

} // namespace quillarby::desktop::linux_host
