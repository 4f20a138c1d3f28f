#pragma once
// What the host core asks of the platform. A platform adapter (GTK on Linux, Win32 later)
// implements these interfaces and hands them to `HostCore` (host_core.h). Event emission to the
// pages is `EventEmitter` (event_emitter.h).
//
// Every window operation answers success or an error text; the core decides which errors
// matter (most are ignored, as the window rules say). Reads answer nothing on failure.

#include "host_types.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

/// One web-view window of the program.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    virtual std::optional<PhysicalPosition> outer_position() const = 0;
    virtual std::optional<PhysicalSize> inner_size() const = 0;
    virtual std::optional<bool> is_maximized() const = 0;
    virtual std::optional<bool> is_minimized() const = 0;
    virtual std::optional<bool> is_visible() const = 0;
    virtual std::optional<bool> is_focused() const = 0;
    /// The monitors the window can be placed on, each with its full bounds; nothing when the
    /// list cannot be had.
    virtual std::optional<std::vector<MonitorBounds>> available_monitors() const = 0;
    virtual MaybeError unmaximize() = 0;
    virtual MaybeError maximize() = 0;
    virtual MaybeError set_inner_size(PhysicalSize size) = 0;
    virtual MaybeError set_outer_position(PhysicalPosition position) = 0;
    virtual MaybeError show() = 0;
    virtual MaybeError hide() = 0;
    virtual MaybeError unminimize() = 0;
    virtual MaybeError set_focus() = 0;
};

/// The program's windows, looked up by label (`main`, `chat`, `tray-menu`).
class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;
    /// The window with this label, or null. The pointer stays valid while the window exists.
    virtual HostWindow* find_window(std::string_view label) = 0;
};

/// File access that the core needs.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    /// The file's whole content, or nothing when it cannot be read.
    virtual std::optional<std::string> read_file(const std::filesystem::path& path) = 0;
    /// Replaces the file's content as a whole: writes a temporary file in the same folder and
    /// renames it over the file, so a failure leaves the old content in place. For the program's
    /// own files; temporary files that an earlier, interrupted write of the same file left behind
    /// are removed. The error text carries the system's message, " (os error ", the code and ")".
    virtual MaybeError write_file_whole(const std::filesystem::path& path,
                                        std::string_view bytes) = 0;
    /// Writes the file in place: opens the file itself for writing (created when missing,
    /// emptied when present) and writes every byte, so its links, owner and mode stay as they
    /// were. A write that fails part-way leaves the file as far as it was written. Errors as for
    /// `write_file_whole`.
    virtual MaybeError write_file_in_place(const std::filesystem::path& path,
                                           std::string_view bytes) = 0;
    /// Creates the folder and any missing folders above it.
    virtual MaybeError create_directories(const std::filesystem::path& path) = 0;
};

/// The process environment and the user's known folders.
class Environment {
public:
    virtual ~Environment() = default;
    /// The variable's value when it is present (possibly empty), in the system's own form.
    virtual std::optional<std::filesystem::path> variable(std::string_view name) const = 0;
    /// The user's roaming application-data folder itself (without the identifier), or nothing
    /// when it cannot be resolved.
    virtual std::optional<std::filesystem::path> roaming_app_data_folder() const = 0;
    /// The process's current working directory, or nothing when it cannot be determined.
    virtual std::optional<std::filesystem::path> current_directory() const = 0;
};

/// Runs detached tasks off the calling thread (the asynchronous command bodies).
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    /// Starts `task` (at once or when the runner has room); never waits for it. Answers an error
    /// text, and drops `task` unrun, when the task cannot be started.
    [[nodiscard]] virtual MaybeError spawn(std::function<void()> task) = 0;
};

/// Where native diagnostic lines go (standard error by default).
class DiagnosticLog {
public:
    virtual ~DiagnosticLog() = default;
    virtual void line(std::string_view text) = 0;
};

} // namespace quillarby::desktop
