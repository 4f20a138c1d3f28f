#pragma once
// The main window's geometry across runs and bringing it forward.

#include "platform.h"
#include "window_state.h"

#include <filesystem>
#include <optional>

namespace quillarby::desktop {

inline constexpr std::string_view kMainWindowLabel = "main";

/// Writes `state` whole to `path` (creating its folder). Failures are dropped.
void write_window_state(FileSystem& files, const std::optional<std::filesystem::path>& path,
                        const MainWindowState& state);

/// Measures `window` (outer position, inner size, maximized) and writes the file, unless a
/// measurement fails or the inner size is below 640 x 360.
void save_main_window_state(HostWindow& window, FileSystem& files,
                            const std::optional<std::filesystem::path>& path);

/// Applies the stored geometry to the still hidden `window` when the file is usable and the
/// geometry lies on one of the desktop's monitors (or the monitor list is empty): unmaximize,
/// set the clamped inner size, set the position, maximize when it was maximized. Every failure
/// is dropped; neither shows nor focuses the window.
void restore_main_window_state(HostWindow& window, FileSystem& files, const Displays& displays,
                               const std::optional<std::filesystem::path>& path);

/// Shows the window, unminimizes it when it is minimized and focuses it; errors are ignored.
void show_main_window(WindowRegistry& windows);

} // namespace quillarby::desktop
