#pragma once
// The Linux program's pieces for the assembly (platform_pieces.h): GTK's tray icon, drags and
// dialogs, X11 hot keys, GIO's opener, POSIX file copies and processes, libcurl for feedback and
// updates.

#include "linux_updater.h"
#include "platform_pieces.h"
#include "window_set.h"

#include <optional>
#include <string>

namespace quillarby::desktop::linux_host {

/// `windows` must outlive the pieces; `identifier` names the program's cache folder.
PlatformPieces linux_pieces(WindowSet& windows, const std::string& identifier,
                            std::optional<UpdaterTestSettings> updater);

} // namespace quillarby::desktop::linux_host
