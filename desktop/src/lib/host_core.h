#pragma once
// The portable host core of quillarby_desktop. The program's one assembly
// (host_assembly/desktop_host.h, started by host_assembly/program_start.h) drives it for every
// platform adapter, in start-up order:
//   1. `auto context = build_app_context_on_thread([&] { return build_app_context(assets); });`
//      (8 MiB stack; a failure stops the program with exit code 101).
//   2. Implements the platform interfaces of platform.h (HostWindow, WindowRegistry, FileSystem,
//      Environment, EventLoop, Displays, FileDialogs, Opener, TaskRunner, DiagnosticLog;
//      StdFileSystem, ProcessEnvironment, BoundedTaskRunner and StderrLog are portable
//      defaults) and EventEmitter (event_emitter.h), and builds
//      `HostCore core(std::move(context), services);`. The core registers the framework's
//      window, event, dialog and opener operations on these.
//   3. Installs the later subsystems' seams in `core.seams()` (sidecar, toggle shortcut, tray)
//      and their command bodies with `register_command_body`.
//   4. Calls `start()` once the event loop runs: the configured windows, then the setup hook.
//   5. Routes every page call of the injected bridge to `invoke` (on the main thread), window
//      events to `on_window_event`, finished page loads to `on_page_loaded`, file drags to
//      `on_file_drop` and the single-instance hand-off to `on_second_instance`.
// A broken invariant anywhere stops the program through `stop_program` (stop_program.h).

#include "app_context.h"
#include "command_dispatcher.h"
#include "file_drop.h"
#include "global_shortcut.h"
#include "host_services.h"
#include "page_bridge/web_message.h"
#include "shell_status.h"
#include "window_events.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillarby::desktop {

class HostCore {
public:
    HostCore(AppContext context, HostServices services);
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    const AppContext& context() const { return context_; }
    /// Install before the event loop starts.
    HostSeams& seams() { return seams_; }

    /// See `CommandDispatcher::register_command_body`.
    template <typename Args, typename Body>
    void register_command_body(std::string_view name, Body body) {
        dispatcher_.register_command_body<Args>(name, std::move(body));
    }
    /// See `CommandDispatcher::register_operation`.
    template <typename Args, typename Body>
    void register_operation(std::string name, CommandMode mode, Body body) {
        dispatcher_.register_operation<Args>(std::move(name), mode, std::move(body));
    }

    /// See `CommandDispatcher::has_body`.
    bool has_body(std::string_view name) const;

    /// A page's call: the calling window, the command name, its JSON arguments (an object;
    /// null counts as no arguments) and where the single answer goes. Own commands and
    /// operations are told apart, operations are checked against the grant, bodies run inline
    /// or as tasks. Call on the main thread; the reply callback runs exactly once, before
    /// `invoke` returns for inline bodies, else later on a task thread.
    void invoke(CommandCaller caller, std::string command, nlohmann::json args,
                ReplyCallback reply);
    /// A message of the page bridge from the caller's window: decoded, its command name mapped
    /// from the page's wire name, then as `invoke`. A message that does not decode is answered
    /// with its error.
    void on_page_message(CommandCaller caller, std::string_view message, ReplyCallback reply);
    /// A framed web message (page_bridge/web_message.h) from a page of the window `label`: a
    /// call from the program's own top-level page goes on as `invoke` with its answer framed;
    /// a refusal (another origin, a subframe, a message that does not decode) is answered at
    /// once; a message without a call id is dropped. `post_reply` takes each reply frame, once,
    /// possibly later on a task thread.
    void on_web_message(std::string_view label, std::string_view text,
                        const WebMessageSender& sender,
                        std::function<void(std::string)> post_reply);

    /// Creates the configured windows that exist from the start, in order (a failure stops the
    /// program with `window_creation_failure_message`), then runs `setup_or_stop`. Call on the
    /// UI thread once the event loop runs.
    void start();
    /// Creates a window from its definition (see `WindowRegistry::create_window`).
    Result<HostWindow*> create_window(const WindowDefinition& definition);
    /// Ends the program with `code` once the event loop has finished its current work.
    void request_exit(int code);
    /// The monitor at the point, or the nearest one; nothing without monitors.
    std::optional<MonitorInfo> monitor_at(ScreenPoint point) const;
    const HostServices& services() const { return services_; }

    /// The setup hook; an error text ends start-up.
    Result<> setup();
    /// The setup hook, stopping the program with the setup failure message on an error.
    void setup_or_stop();

    /// A second launch handed over: brings `main` forward and emits `single-instance` (null)
    /// to all pages. The arguments and the working directory are not used.
    void on_second_instance(const std::vector<std::string>& args,
                            const std::string& working_directory);

    /// A window event of the window `label`; the adapter then prevents the close and requests
    /// the exit as the response says. Call on the main thread.
    WindowEventResponse on_window_event(std::string_view label, HostWindow& window,
                                        WindowEventKind kind);
    /// A step of a file drag over the window `label`: delivered to that window's page as a
    /// `drag-*` event, unless the window's definition disables file drops. Call on the UI
    /// thread.
    void on_file_drop(std::string_view label, const FileDropEvent& event);
    /// A page finished loading in the window `label`, from a URL with this scheme and host.
    void on_page_loaded(std::string_view label, std::string_view scheme, std::string_view host);

    void show_main_window();
    void save_main_window_state(HostWindow& main_window);
    /// The toggle hot key's handler: hides the visible main window (geometry saved) or shows
    /// and focuses it; releases do nothing. Call on the main thread.
    void on_toggle_shortcut(HotkeyEventKind kind);
    /// The registered toggle hot key, for the shortcut service the adapter installs.
    GlobalShortcutState& global_shortcut_state() { return shortcut_; }
    void restore_main_window_state(HostWindow& main_window);

    std::filesystem::path app_data_dir() const;
    std::optional<std::filesystem::path> window_state_path() const;
    ShellStatus shell_status();
    /// The updater's comparator against the program's own version.
    bool accept_update(const SemVer& remote) const;

private:
    AppContext context_;
    HostServices services_;
    HostSeams seams_;
    GlobalShortcutState shortcut_;
    CommandDispatcher dispatcher_;
};

} // namespace quillarby::desktop
