/*
 * Looks a page's call up in two tables, own commands first and operations second, and runs the
 * body it finds. Own commands require only a local page, while an operation must have a known
 * name, pass the grant and have a body, checked in that order. The constructor fills the first
 * table, using placeholders for the commands whose bodies are installed later. `run` then picks
 * the thread, and the request travels there together with its reply.
 */
#include "command_dispatcher.h"

#include "shell_status.h"
#include "stop_program.h"
#include "utf8_text.h"
#include "write_text_file.h"

#include <array>
#include <memory>
#include <utility>

namespace quillarby::desktop {
namespace {

struct SeamCommand {
    std::string_view name;
    CommandMode mode;
};

// Own commands whose bodies other subsystems install, with where each runs.
constexpr std::array<SeamCommand, 4> kSeamCommands{{
    {"tray_menu_action", CommandMode::inline_call},
    {"send_feedback", CommandMode::task},
    {"copy_files_to_directory", CommandMode::task},
    {"open_chat_window", CommandMode::task},
}};

// Null means the name is not in the table above. `install_command_body` treats that as fatal,
// while `has_body` takes it to mean a built-in command.
const SeamCommand* seam_command(std::string_view name) {
    for (const auto& command : kSeamCommands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

struct WriteTextFileArguments {
    std::string path;
    std::string contents;
};
// Members are read in order and the first problem ends the decoding, so a call lacking both
// arguments is told only about "path".
void from_json(const nlohmann::json& args, WriteTextFileArguments& out) {
    read_argument(args, "path", out.path);
    read_argument(args, "contents", out.contents);
}

struct GlobalShortcutArguments {
    ShortcutOverrides overrides;
};
void from_json(const nlohmann::json& args, GlobalShortcutArguments& out) {
    read_argument(args, "overrides", out.overrides);
}

struct TrayMenuHeightArguments {
    double height = 0;
};
void from_json(const nlohmann::json& args, TrayMenuHeightArguments& out) {
    read_argument(args, "height", out.height);
}

// A body never lets an exception out: whatever escapes is answered with its text.
void run_body(const CommandHandler& handler, CommandRequest& request) {
    try {
        handler(request);
    } catch (const std::exception& error) {
        // A body may have answered, or moved its reply away, before it threw. In both cases the
        // request's reply counts as answered, and a moved reply that is dropped unanswered answers
        // from its own destructor.
        if (!request.reply.answered()) {
            request.reply.fail(error.what());
        }
    }
}

std::string not_available(std::string_view name) {
    return "Command " + std::string(name) + " is not available";
}

} // namespace

void CommandDispatcher::add_built_in(std::string name, CommandHandler handler) {
    // Built-in bodies are inline, so they run on the thread that called `dispatch` and hold it
    // until they return.
    commands_.emplace(std::move(name), Body{CommandMode::inline_call, std::move(handler)});
}

CommandDispatcher::CommandDispatcher(const AppContext& context, HostServices services,
                                     const HostSeams& seams, GlobalShortcutState& shortcut)
    : context_(context), services_(services), seams_(seams), shortcut_(shortcut) {
    // These bodies capture `this`, so the dispatcher has to stay at the same address for as long
    // as calls can arrive.
    add_built_in("get_sidecar_endpoint",
                 command_body<NoArguments>(
                     [this](const CommandCaller&, NoArguments) { return get_sidecar_endpoint(); }));
    add_built_in("get_shell_status",
                 command_body<NoArguments>(
                     [this](const CommandCaller&, NoArguments) { return get_shell_status(); }));
    add_built_in("write_text_file",
                 command_body<WriteTextFileArguments>(
                     [this](const CommandCaller&, const WriteTextFileArguments& args) {
                         return write_text_file(args.path, args.contents);
                     }));
    add_built_in("replace_global_shortcuts",
                 command_body<GlobalShortcutArguments>(
                     [this](const CommandCaller&, const GlobalShortcutArguments& args) {
                         return replace_global_shortcuts(args.overrides);
                     }));
    add_built_in("tray_menu_ready",
                 command_body<TrayMenuHeightArguments>(
                     [this](const CommandCaller&, const TrayMenuHeightArguments& args) {
                         return tray_menu_ready(args.height);
                     }));
    add_built_in("tray_menu_set_height",
                 command_body<TrayMenuHeightArguments>(
                     [this](const CommandCaller&, const TrayMenuHeightArguments& args) {
                         return tray_menu_set_height(args.height);
                     }));
    // Placeholders keep these names known before their bodies arrive: an early "send_feedback"
    // call gets "Command send_feedback is not available" instead of falling through to the
    // operation checks. They run inline whatever mode the table gives, since they only answer an
    // error.
    for (const auto& command : kSeamCommands) {
        commands_.emplace(std::string(command.name),
                          Body{CommandMode::inline_call, [](CommandRequest& request) {
                                   request.reply.fail(not_available(request.name));
                               }});
    }
}

void CommandDispatcher::install_command_body(std::string_view name, CommandHandler handler) {
    const auto* command = seam_command(name);
    if (command == nullptr) {
        stop_program("no command body can be installed for " + std::string(name));
    }
    // The lookup cannot miss, because the constructor entered every name that `seam_command`
    // accepts. The assignment replaces handler and mode together, with the mode taken from the
    // table and not from the caller; installing again replaces the earlier body.
    commands_.find(name)->second = Body{command->mode, std::move(handler)};
    // The command table has an entry even for a placeholder, so this set is what tells `has_body`
    // that a real body is present.
    installed_seams_.insert(std::string(name));
}

bool CommandDispatcher::has_body(std::string_view name) const {
    // For example, "write_text_file" is true from construction on, while "open_chat_window" is
    // false until its body is installed, although both are in `commands_`.
    if (commands_.contains(name)) {
        return seam_command(name) == nullptr || installed_seams_.contains(name);
    }
    return operations_.contains(name);
}

void CommandDispatcher::install_operation(std::string name, CommandMode mode,
                                          CommandHandler handler) {
    // `dispatch` applies the same test before it searches `operations_`, so a name that fails here
    // could not be reached by a page.
    if (!is_operation_name(context_.grant, name)) {
        stop_program("not an operation of a known group: " + name);
    }
    // A second installation under the same name replaces the first, mode included.
    operations_.insert_or_assign(std::move(name), Body{mode, std::move(handler)});
}

void CommandDispatcher::dispatch(CommandCaller caller, std::string name, nlohmann::json args,
                                 ReplyCallback reply) {
    // `name` is copied into the request and the reply because the lookups and error texts below
    // still need it. From here on every path is answered, since an unanswered `Reply` answers when
    // it is destroyed.
    CommandRequest request{std::move(caller), name, std::move(args), Reply(name, std::move(reply))};
    if (const auto command = commands_.find(name); command != commands_.end()) {
        if (!request.caller.local_page) {
            request.reply.fail("Command " + name +
                               " is not allowed from a page outside the program");
            return;
        }
        run(command->second, std::move(request));
        return;
    }
    // Tested before the grant, so a mistyped name is reported as unknown and not as a missing
    // permission.
    if (!is_operation_name(context_.grant, name)) {
        request.reply.fail("Unknown command: " + quoted_excerpt(name));
        return;
    }
    // The grant comes before the body lookup, so a window without permission gets the refusal
    // whether or not the operation has a body. The arguments are passed too, so they must still be
    // in the request at this point.
    if (auto allowed = check_operation(context_.grant, request.caller, name, request.args);
        !allowed) {
        request.reply.fail(allowed.error());
        return;
    }
    const auto operation = operations_.find(name);
    if (operation == operations_.end()) {
        request.reply.fail(not_available(name));
        return;
    }
    run(operation->second, std::move(request));
}

void CommandDispatcher::run(const Body& body, CommandRequest request) {
    if (body.mode == CommandMode::inline_call) {
        // `request` belongs to this call, so a reply the body neither used nor moved away is
        // answered by its destructor when `run` returns.
        run_body(body.handler, request);
        return;
    }
    // A request cannot be copied because its `Reply` cannot, but a closure holding a shared
    // pointer to it can. The pointer also keeps the request within reach here if the task fails to
    // start.
    auto owned = std::make_shared<CommandRequest>(std::move(request));
    if (body.mode == CommandMode::posted) {
        // The handler is copied into the closure, so replacing the table entry later does not
        // affect work already queued.
        services_.loop.post([handler = body.handler, owned] { run_body(handler, *owned); });
        return;
    }
    if (auto started =
            services_.tasks.spawn([handler = body.handler, owned] { run_body(handler, *owned); });
        !started) {
        // `owned` still holds the unanswered reply even if the closure is gone, so the page learns
        // the actual reason instead of the destructor's general text.
        owned->reply.fail("Command " + owned->name + " could not start: " + started.error());
    }
}

CommandResult CommandDispatcher::get_sidecar_endpoint() {
    std::optional<SidecarEndpoint> endpoint;
    // Having no sidecar is not an error at this level: the empty endpoint goes to
    // `sidecar_endpoint_json` like any other.
    if (seams_.sidecar != nullptr) {
        endpoint = seams_.sidecar->endpoint();
    }
    return sidecar_endpoint_json(endpoint);
}

CommandResult CommandDispatcher::get_shell_status() {
    return shell_status_json(
        shell_status(shortcut_, context_.config.plugin_settings, seams_.updater_available));
}

CommandResult CommandDispatcher::replace_global_shortcuts(const ShortcutOverrides& overrides) {
    const auto chord = toggle_chord_from_overrides(overrides);
    if (seams_.toggle_shortcut == nullptr) {
        return failure("Global shortcuts are not available");
    }
    // A failed registration returns its own error. After a successful one the status is built
    // anew, so the page receives the state as it stands after the change.
    if (auto registered = seams_.toggle_shortcut->set_toggle_shortcut(chord); !registered) {
        return failure(registered.error());
    }
    return get_shell_status();
}

CommandResult CommandDispatcher::write_text_file(const std::string& path,
                                                 const std::string& contents) {
    // The `desktop::` prefix is needed because inside the class the plain name finds this member
    // and hides the free function.
    if (auto written = desktop::write_text_file(services_.files, path, contents); !written) {
        return failure(written.error());
    }
    return nullptr;
}

CommandResult CommandDispatcher::tray_menu_ready(double height) {
    // The height goes in first, so a menu opened by the lines below opens after the tray has been
    // given the page's measurement. Without a tray the call ends here, before the page is marked
    // ready.
    auto tray = apply_tray_menu_height(height);
    if (!tray) {
        return failure(tray.error());
    }
    // The menu opens only if `mark_page_ready` hands back a value; otherwise reporting ready opens
    // nothing.
    if (const auto pending = (*tray)->mark_page_ready()) {
        (*tray)->open_tray_menu(*pending);
    }
    return nullptr;
}

CommandResult CommandDispatcher::tray_menu_set_height(double height) {
    if (auto tray = apply_tray_menu_height(height); !tray) {
        return failure(tray.error());
    }
    return nullptr;
}

Result<TrayMenuService*> CommandDispatcher::apply_tray_menu_height(double height) {
    // A missing tray becomes a failure here, so a successful result never holds a null pointer and
    // `tray_menu_ready` can use it unchecked. `seams_` is a reference read at each call, so a tray
    // attached after construction is seen.
    if (seams_.tray == nullptr) {
        return failure("The tray menu is not available");
    }
    seams_.tray->set_menu_height(height);
    return seams_.tray;
}

} // namespace quillarby::desktop
