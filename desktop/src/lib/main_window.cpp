/*
 * Saves the main window's geometry to a file, applies it again on a later run, and brings the
 * window forward. Saving measures first and writes only complete, plausible values; restoring
 * checks path, file, format and monitors in turn and leaves the window untouched if one of them
 * fails.
 */
#include "main_window.h"

#include <algorithm>

namespace quillarby::desktop {

void write_window_state(FileSystem& files, const std::optional<std::filesystem::path>& path,
                        const MainWindowState& state) {
    if (!path) {
        return;
    }
    (void)files.create_directories(path->parent_path());
    (void)files.write_file_whole(*path, format_window_state(state));
}

void save_main_window_state(HostWindow& window, FileSystem& files,
                            const std::optional<std::filesystem::path>& path) {
    const auto position = window.outer_position();
    if (!position) {
        return;
    }
    // A failed or too small measurement returns before writing, so the previously stored geometry
    // stays in the file.
    const auto size = window.inner_size();
    if (!size || !is_saveable_size(*size)) {
        return;
    }
    // An unanswered maximized query counts as not maximized and does not prevent the save.
    const bool maximized = window.is_maximized().value_or(false);
    write_window_state(
        files, path,
        MainWindowState{position->x, position->y, size->width, size->height, maximized});
}

void restore_main_window_state(HostWindow& window, FileSystem& files, const Displays& displays,
                               const std::optional<std::filesystem::path>& path) {
    if (!path) {
        return;
    }
    const auto text = files.read_file(*path);
    if (!text) {
        return;
    }
    const auto state = parse_window_state(*text);
    if (!state) {
        return;
    }
    const auto monitors = displays.monitors();
    // Geometry on a monitor that is gone would put the window out of reach, so it is dropped. An
    // empty list proves nothing about the position, and the geometry is applied.
    if (!monitors.empty() && std::ranges::none_of(monitors, [&](const MonitorInfo& monitor) {
            return lies_on_monitor(*state, monitor.bounds);
        })) {
        return;
    }
    (void)window.unmaximize();
    (void)window.set_inner_size(restored_inner_size(*state));
    (void)window.set_outer_position(PhysicalPosition{state->x, state->y});
    // Maximizing comes last, so the stored size and position are set on the normal window first.
    if (state->maximized) {
        (void)window.maximize();
    }
}

void show_main_window(WindowRegistry& windows) {
    HostWindow* window = windows.find_window(kMainWindowLabel);
    if (window == nullptr) {
        return;
    }
    (void)window->show();
    if (window->is_minimized().value_or(false)) {
        (void)window->unminimize();
    }
    (void)window->set_focus();
}

} // namespace quillarby::desktop
