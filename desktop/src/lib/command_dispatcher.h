#pragma once
// Routes every page call: the program's own ten commands (outside the capability grant) and the
// framework's and plug-ins' operations ("group:operation", checked against the grant of the
// calling window). Inline bodies answer before `dispatch` returns; task bodies answer later,
// from the task runner, through the reply callback.

#include "app_context.h"
#include "command.h"
#include "host_services.h"

#include <map>
#include <string>
#include <string_view>

namespace quillarby::desktop {

class CommandDispatcher {
public:
    CommandDispatcher(const AppContext& context, HostServices services, const HostSeams& seams,
                      GlobalShortcutState& shortcut);

    /// Installs the body of one of the own commands whose body belongs to a later subsystem:
    /// `tray_menu_action` (inline), `send_feedback`, `copy_files_to_directory`,
    /// `open_chat_window` (tasks). Throws `std::invalid_argument` for any other name.
    void register_command_body(std::string_view name, CommandHandler body);

    /// Installs the platform's implementation of a framework or plug-in operation
    /// ("group:operation"). Throws `std::invalid_argument` when the group is unknown.
    void register_operation(std::string name, CommandMode mode, CommandHandler handler);

    /// Handles one call. The reply callback is called exactly once, possibly on another thread.
    void dispatch(CommandCaller caller, std::string name, nlohmann::json args, ReplyCallback reply);

private:
    struct Body {
        CommandMode mode;
        CommandHandler handler;
    };
    void run(const Body& body, CommandRequest request);
    void get_sidecar_endpoint(CommandRequest& request);
    void get_shell_status(CommandRequest& request);
    void write_text_file(CommandRequest& request);
    void replace_global_shortcuts(CommandRequest& request);
    /// Decodes `height` and applies it; null (with the request answered) without a tray.
    TrayMenuService* apply_tray_menu_height(CommandRequest& request);
    void tray_menu_ready(CommandRequest& request);
    void tray_menu_set_height(CommandRequest& request);

    const AppContext& context_;
    HostServices services_;
    const HostSeams& seams_;
    GlobalShortcutState& shortcut_;
    /// The own commands: built-in bodies first, seam bodies once registered.
    std::map<std::string, Body, std::less<>> commands_;
    std::map<std::string, Body, std::less<>> operations_;
};

} // namespace quillarby::desktop
