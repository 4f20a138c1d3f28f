#pragma once
// The portable host core of quillarby_desktop, driven by a platform adapter.
//
// The adapter, in start-up order:
//   1. `auto context = build_app_context_on_thread([&] { return build_app_context(assets); });`
//      (8 MiB stack; a failure stops the program with exit code 101).
//   2. Implements the platform interfaces of platform.h (WindowRegistry, FileSystem,
//      Environment, TaskRunner, DiagnosticLog; StdFileSystem, ProcessEnvironment,
//      BoundedTaskRunner and StderrLog are portable defaults) and EventEmitter
//      (event_emitter.h), and builds `HostCore core(std::move(context), services);`.
//   3. Installs the later subsystems' seams in `core.seams()` (sidecar, toggle shortcut, tray)
//      and their command bodies with `register_command_body`, plus its own implementations of
//      framework operations ("window:show", "dialog:open", …) with `register_operation`.
//   4. Creates the configured windows (`context().config.windows`, created-at-start ones in
//      order); a failure stops with `window_creation_failure_message`. Then `setup_or_stop()`.
//   5. Routes every page call of the injected bridge to `invoke` (on the main thread), window
//      events to `on_window_event`, finished page loads to `on_page_loaded` and the
//      single-instance hand-off to `on_second_instance`.
// A broken invariant anywhere stops the program through `stop_program` (stop_program.h).

#include "app_context.h"
#include "command_dispatcher.h"
#include "host_services.h"
#include "shell_status.h"
#include "window_events.h"

#include <filesystem>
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
    /// The registered toggle shortcut, shared with the shortcut service.
    GlobalShortcutState& global_shortcut_state() { return shortcut_; }

    /// See `CommandDispatcher::register_command_body`.
    void register_command_body(std::string_view name, CommandHandler body);
    /// See `CommandDispatcher::register_operation`.
    void register_operation(std::string name, CommandMode mode, CommandHandler handler);

    /// A page's call: the calling window, the command name, its JSON arguments (an object;
    /// null counts as no arguments) and where the single answer goes. Own commands and
    /// operations are told apart, operations are checked against the grant, bodies run inline
    /// or as tasks. Call on the main thread; the reply callback runs exactly once, before
    /// `invoke` returns for inline bodies, else later on a task thread.
    void invoke(CommandCaller caller, std::string command, nlohmann::json args,
                ReplyCallback reply);

    /// The setup hook; an error text ends start-up.
    MaybeError setup();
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
    /// A page finished loading in the window `label`, from a URL with this scheme and host.
    void on_page_loaded(std::string_view label, std::string_view scheme, std::string_view host);

    void show_main_window();
    void save_main_window_state(HostWindow& main_window);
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
