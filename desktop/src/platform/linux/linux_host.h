#pragma once
// quillarby_desktop on Linux: start-up in the program's order (asset table, application context
// on its own thread, single instance, windows, setup), the GTK event loop, and the window-event
// and page-load hooks with the main window's close policy.

#include "linux_updater.h"

#include <functional>
#include <optional>
#include <string_view>
#include <webkit2/webkit2.h>

namespace quillarby::desktop::linux_host {

/// What a build may add to a run (the test build's page probe).
struct RunExtras {
    /// Called on the main thread after each completed load of a window's page.
    std::function<void(std::string_view label, WebKitWebView* view)> on_page_loaded;
    /// The test build's update endpoint, key and extra authority.
    std::optional<UpdaterTestSettings> updater;
};

/// Runs the program and answers its exit code: 0 when the main window closes or a second launch
/// has handed over; a fatal start-up error ends the process with code 101 instead.
int run(int argc, char** argv, RunExtras extras = {});

} // namespace quillarby::desktop::linux_host
