#pragma once
// Routes every page call: the program's own ten commands (outside the capability grant) and the
// framework's and plug-ins' operations ("group:operation", checked against the grant of the
// calling window). Inline bodies answer before `dispatch` returns; task bodies answer later,
// from the task runner, through the reply callback.

#include "app_context.h"
#include "command.h"
#include "host_services.h"
#include "toggle_chord.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace quillarby::desktop {

class CommandDispatcher {
public:
    CommandDispatcher(const AppContext& context, HostServices services, const HostSeams& seams,
                      GlobalShortcutState& shortcut);

    /// Installs the body of one of the own commands whose body belongs to a later subsystem:
    /// `tray_menu_action` (inline), `send_feedback`, `copy_files_to_directory`,
    /// `open_chat_window` (tasks). `Args` and `body` as for `command_body` (command.h). Any
    /// other name is a broken invariant: it stops the program.
    template <typename Args, typename Body>
    void register_command_body(std::string_view name, Body body) {
        install_command_body(name, command_body<Args>(std::move(body)));
    }

    /// Installs the implementation of a framework or plug-in operation ("group:operation").
    /// An unknown group stops the program.
    template <typename Args, typename Body>
    void register_operation(std::string name, CommandMode mode, Body body) {
        install_operation(std::move(name), mode, command_body<Args>(std::move(body)));
    }

    /// True when `name` (an own command or an operation) has a body of its own: an own command
    /// whose body belongs to a later subsystem counts once that body is installed.
    bool has_body(std::string_view name) const;

    /// Handles one call. The reply callback is called exactly once, possibly on another thread.
    void dispatch(CommandCaller caller, std::string name, nlohmann::json args, ReplyCallback reply);

private:
    struct Body {
        CommandMode mode;
        CommandHandler handler;
    };
    void install_command_body(std::string_view name, CommandHandler handler);
    void install_operation(std::string name, CommandMode mode, CommandHandler handler);
    void add_built_in(std::string name, CommandHandler handler);
    void run(const Body& body, CommandRequest request);

    CommandResult get_sidecar_endpoint();
    CommandResult get_shell_status();
    CommandResult write_text_file(const std::string& path, const std::string& contents);
    CommandResult replace_global_shortcuts(const ShortcutOverrides& overrides);
    CommandResult tray_menu_ready(double height);
    CommandResult tray_menu_set_height(double height);
    /// Applies a height the tray page measured; the tray's error without a tray.
    Result<TrayMenuService*> apply_tray_menu_height(double height);

    const AppContext& context_;
    HostServices services_;
    const HostSeams& seams_;
    GlobalShortcutState& shortcut_;
    /// The own commands: built-in bodies first, seam bodies once registered.
    std::map<std::string, Body, std::less<>> commands_;
    std::map<std::string, Body, std::less<>> operations_;
    /// The own commands of later subsystems whose bodies are installed.
    std::set<std::string, std::less<>> installed_seams_;
};

} // namespace quillarby::desktop
