#pragma once
// What the host core asks of the platform. Each platform adapter (GTK on Linux, Win32 on
// Windows) implements these interfaces and hands them, with its pieces, to the program's one
// assembly (host_assembly/desktop_host.h), which builds `HostCore` (host_core.h) over them. Event emission to the
// pages is `EventEmitter` (event_emitter.h).
//
// Every window operation answers success or an error text; the core decides which errors
// matter (most are ignored, as the window rules say). Reads answer nothing on failure.

#include "app_context.h"
#include "file_dialog_request.h"
#include "host_types.h"

#include <chrono>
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
    /// Physical pixels per logical pixel of the window's current monitor.
    virtual std::optional<double> scale_factor() const = 0;
    virtual Result<> unmaximize() = 0;
    virtual Result<> maximize() = 0;
    virtual Result<> set_inner_size(PhysicalSize size) = 0;
    virtual Result<> set_outer_position(PhysicalPosition position) = 0;
    virtual Result<> show() = 0;
    virtual Result<> hide() = 0;
    virtual Result<> unminimize() = 0;
    virtual Result<> set_focus() = 0;
    virtual Result<> minimize() = 0;
    virtual Result<> toggle_maximize() = 0;
    /// Asks the window to close, as its close button would (the close policy decides).
    virtual Result<> request_close() = 0;
    /// Starts moving the window with the pointer (a page's title-bar drag).
    virtual Result<> start_dragging() = 0;
    /// Starts resizing the window with the pointer from `edge` (a frameless window's border).
    virtual Result<> start_resize_drag(ResizeEdge edge) = 0;
    /// True while the window's web view shows a page of the program's own origin.
    virtual bool shows_app_page() const = 0;
    /// Runs `script` in the window's page; a page that is not ready drops it. Call on the UI
    /// thread.
    virtual void run_page_script(const std::string& script) = 0;
};

/// The program's windows, looked up by label (`main`, `chat`, `tray-menu`).
class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;
    /// The window with this label, or null. The pointer stays valid while the window exists.
    virtual HostWindow* find_window(std::string_view label) = 0;
    /// The labels of every window, in label order.
    virtual std::vector<std::string> labels() const = 0;
    /// Creates the window of `definition` with its web view loading the definition's page,
    /// hidden unless the definition says visible; an existing window of the same label is kept
    /// and returned. Answers the error text when the window cannot be made. Call on the UI
    /// thread.
    virtual Result<HostWindow*> create_window(const WindowDefinition& definition) = 0;
};

/// The UI thread's event loop: work handed to it from any thread, timers on it, and its end.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    /// Queues `task` to run on the UI thread, after the work already queued. Safe from any
    /// thread.
    virtual void post(std::function<void()> task) = 0;
    /// Calls `task` on the UI thread after `delay`, then every `delay` again when `repeating`,
    /// until cancelled. Call on the UI thread; see timer.h for the handle that cancels.
    virtual TimerId start_timer(std::chrono::milliseconds delay, bool repeating,
                                std::function<void()> task) = 0;
    /// Stops the timer; an id that has ended or was never given is ignored. Call on the UI
    /// thread.
    virtual void cancel_timer(TimerId id) = 0;
    /// Ends the event loop once the current work is done; the program then exits with `code`
    /// (the first code asked for). Call on the UI thread.
    virtual void request_exit(int code) = 0;
};

/// The monitors of the desktop.
class Displays {
public:
    virtual ~Displays() = default;
    /// Every monitor; empty when the list cannot be had.
    virtual std::vector<MonitorInfo> monitors() const = 0;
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
    virtual Result<> write_file_whole(const std::filesystem::path& path,
                                      std::string_view bytes) = 0;
    /// Writes the file in place: opens the file itself for writing (created when missing,
    /// emptied when present) and writes every byte, so its links, owner and mode stay as they
    /// were. A write that fails part-way leaves the file as far as it was written. Errors as for
    /// `write_file_whole`.
    virtual Result<> write_file_in_place(const std::filesystem::path& path,
                                         std::string_view bytes) = 0;
    /// Creates the folder and any missing folders above it.
    virtual Result<> create_directories(const std::filesystem::path& path) = 0;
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

/// The system's file dialogs.
class FileDialogs {
public:
    /// The chosen paths, or nothing when the dialog was cancelled.
    using Done = std::function<void(std::optional<std::vector<std::string>> chosen)>;
    virtual ~FileDialogs() = default;
    /// Shows the dialog, modal to the window `parent_label` when it exists, and calls `done`
    /// once on the UI thread when it closes. Call on the UI thread.
    virtual void show_file_dialog(std::string_view parent_label, const FileDialogRequest& request,
                                  Done done) = 0;
};

/// Opening addresses and files with the user's programs.
class Opener {
public:
    virtual ~Opener() = default;
    /// Opens the address with the program the system chooses for it.
    virtual Result<> open_url(const std::string& url) = 0;
    /// Shows the item in the file manager, or opens its folder when no file manager answers.
    virtual Result<> reveal_item(const std::string& path) = 0;
};

/// Runs detached tasks off the calling thread (the asynchronous command bodies).
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    /// Starts `task` (at once or when the runner has room); never waits for it. Answers an error
    /// text, and drops `task` unrun, when the task cannot be started.
    [[nodiscard]] virtual Result<> spawn(std::function<void()> task) = 0;
};

/// Where native diagnostic lines go (standard error by default).
class DiagnosticLog {
public:
    virtual ~DiagnosticLog() = default;
    virtual void line(std::string_view text) = 0;
};

} // namespace quillarby::desktop
