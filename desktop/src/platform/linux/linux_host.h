#pragma once
// quillarby_desktop on Linux: the program's start-up (program_start.h) with the display as the
// platform's prerequisite, the GTK event loop, and the windows' events routed to the program's
// assembly (desktop_host.h).

#include "linux_updater.h"

#include <functional>
#include <optional>
#include <string_view>
#include <webkit2/webkit2.h>

namespace quillarby::desktop::linux_host {

/// What a build may add to a run (the test builds' page probe and settings).
struct RunExtras {
    /// Called on the main thread after each completed load of a window's page.
    std::function<void(std::string_view label, WebKitWebView* view)> on_page_loaded;
    /// The test build's update endpoint, key and extra authority.
    std::optional<UpdaterTestSettings> updater;
    /// A test build's: QUILLARBY_FEEDBACK_ENDPOINT may replace the built-in feedback address.
    bool feedback_endpoint_from_environment = false;
};

/// Runs the program and answers its exit code: 0 when the main window closes or a second launch
/// has handed over; a fatal start-up error ends the process with code 101 instead.
/// `sidecar_digest` is the digest built into the program.
int run(int argc, char** argv, std::string_view sidecar_digest, RunExtras extras = {});

} // namespace quillarby::desktop::linux_host
