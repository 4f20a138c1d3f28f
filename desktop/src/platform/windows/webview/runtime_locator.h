#pragma once
// Finds the web-view runtime installed on the machine: the newest version that its update
// client's keys report (machine-wide, then per-user), in the folder where that install lives.

#include "result.h"

#include <filesystem>

namespace quillarby::desktop::webview {

/// The folder of the installed runtime's newest version (it holds msedgewebview2.exe), or
/// `kMissingWebViewRuntimeMessage` when none is installed.
Result<std::filesystem::path> locate_webview_runtime();

} // namespace quillarby::desktop::webview
