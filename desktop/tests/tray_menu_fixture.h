#pragma once
// The real tray menu over fakes, installed in a host core as the program does: one 1920 x 1080
// monitor with a 40-pixel taskbar at the bottom and a main window.

#include "fakes.h"
#include "host_core.h"
#include "tray_menu.h"

#include <gtest/gtest.h>
#include <optional>

namespace quillarby::desktop::testing {

class TrayMenuFixture : public ::testing::Test {
protected:
    TrayMenuFixture() {
        platform.displays.list = {MonitorInfo{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}};
        platform.windows.windows.emplace("main", &main);
        core.seams().tray = &menu;
    }

    TempDir dir;
    FakePlatform platform;
    FakeTrayIcon icon;
    FakeSidecar sidecar;
    FakeWindow main;
    HostCore core{build_app_context(nullptr), platform.services()};
    TrayMenu menu{
        {platform.windows, platform.events, platform.loop, platform.displays, platform.log, icon},
        "Quillarby",
        std::nullopt};
};

} // namespace quillarby::desktop::testing
