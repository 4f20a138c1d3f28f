#include "command_dispatcher.h"

#include "shell_status.h"
#include "toggle_chord.h"
#include "utf8_text.h"
#include "write_text_file.h"

#include <array>
#include <memory>
#include <stdexcept>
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

const SeamCommand* seam_command(std::string_view name) {
    for (const auto& command : kSeamCommands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

void run_body(const CommandHandler& handler, CommandRequest& request) {
    try {
        handler(request);
    } catch (const std::exception& error) {
        if (!request.reply.answered()) {
            request.reply.fail(error.what());
        }
    }
}

std::string not_available(std::string_view name) {
    return "Command " + std::string(name) + " is not available";
}

} // namespace

CommandDispatcher::CommandDispatcher(const AppContext& context, HostServices services,
                                     const HostSeams& seams, GlobalShortcutState& shortcut)
    : context_(context), services_(services), seams_(seams), shortcut_(shortcut) {
    const auto built_in = [this](std::string name,
                                 void (CommandDispatcher::*body)(CommandRequest&)) {
        commands_.emplace(std::move(name),
                          Body{CommandMode::inline_call,
                               [this, body](CommandRequest& request) { (this->*body)(request); }});
    };
    built_in("get_sidecar_endpoint", &CommandDispatcher::get_sidecar_endpoint);
    built_in("get_shell_status", &CommandDispatcher::get_shell_status);
    built_in("write_text_file", &CommandDispatcher::write_text_file);
    built_in("replace_global_shortcuts", &CommandDispatcher::replace_global_shortcuts);
    built_in("tray_menu_ready", &CommandDispatcher::tray_menu_ready);
    built_in("tray_menu_set_height", &CommandDispatcher::tray_menu_set_height);
    for (const auto& command : kSeamCommands) {
        commands_.emplace(std::string(command.name),
                          Body{CommandMode::inline_call, [](CommandRequest& request) {
                                   request.reply.fail(not_available(request.name));
                               }});
    }
}

void CommandDispatcher::register_command_body(std::string_view name, CommandHandler body) {
    const auto* command = seam_command(name);
    if (command == nullptr) {
        throw std::invalid_argument("no command body can be installed for " + std::string(name));
    }
    commands_.find(name)->second = Body{command->mode, std::move(body)};
}

void CommandDispatcher::register_operation(std::string name, CommandMode mode,
                                           CommandHandler handler) {
    if (!is_operation_name(context_.grant, name)) {
        throw std::invalid_argument("not an operation of a known group: " + name);
    }
    operations_.insert_or_assign(std::move(name), Body{mode, std::move(handler)});
}

void CommandDispatcher::dispatch(CommandCaller caller, std::string name, nlohmann::json args,
                                 ReplyCallback reply) {
    CommandRequest request{std::move(caller), name, CommandArgs(name, std::move(args)),
                           Reply(name, std::move(reply))};
    if (const auto command = commands_.find(name); command != commands_.end()) {
        if (!request.caller.local_page) {
            request.reply.fail("Command " + name +
                               " is not allowed from a page outside the program");
            return;
        }
        run(command->second, std::move(request));
        return;
    }
    if (!is_operation_name(context_.grant, name)) {
        request.reply.fail("Unknown command: " + quoted_excerpt(name));
        return;
    }
    if (auto refusal = check_operation(context_.grant, request.caller, name, request.args.raw())) {
        request.reply.fail(*refusal);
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
        run_body(body.handler, request);
        return;
    }
    auto owned = std::make_shared<CommandRequest>(std::move(request));
    if (auto error =
            services_.tasks.spawn([handler = body.handler, owned] { run_body(handler, *owned); })) {
        owned->reply.fail("Command " + owned->name + " could not start: " + *error);
    }
}

void CommandDispatcher::get_sidecar_endpoint(CommandRequest& request) {
    std::optional<SidecarEndpoint> endpoint;
    if (seams_.sidecar != nullptr) {
        endpoint = seams_.sidecar->endpoint();
    }
    request.reply.succeed(sidecar_endpoint_json(endpoint));
}

void CommandDispatcher::get_shell_status(CommandRequest& request) {
    reply_shell_status(request.reply, shell_status(shortcut_, context_.config.plugin_settings));
}

void CommandDispatcher::write_text_file(CommandRequest& request) {
    const auto path = request.args.text("path");
    const auto contents = request.args.text("contents");
    if (auto error = desktop::write_text_file(services_.files, path, contents)) {
        request.reply.fail(*error);
        return;
    }
    request.reply.succeed(nlohmann::json(nullptr));
}

void CommandDispatcher::replace_global_shortcuts(CommandRequest& request) {
    const auto chord = toggle_chord_from_overrides(request.args.text_list_map("overrides"));
    if (seams_.toggle_shortcut == nullptr) {
        request.reply.fail("Global shortcuts are not available");
        return;
    }
    if (auto error = seams_.toggle_shortcut->set_toggle_shortcut(chord)) {
        request.reply.fail(*error);
        return;
    }
    reply_shell_status(request.reply, shell_status(shortcut_, context_.config.plugin_settings));
}

TrayMenuService* CommandDispatcher::apply_tray_menu_height(CommandRequest& request) {
    const double height = request.args.number("height");
    if (seams_.tray == nullptr) {
        request.reply.fail("The tray menu is not available");
        return nullptr;
    }
    seams_.tray->set_menu_height(height);
    return seams_.tray;
}

void CommandDispatcher::tray_menu_ready(CommandRequest& request) {
    TrayMenuService* tray = apply_tray_menu_height(request);
    if (tray == nullptr) {
        return;
    }
    if (const auto pending = tray->mark_page_ready()) {
        tray->open_tray_menu(*pending);
    }
    request.reply.succeed(nlohmann::json(nullptr));
}

void CommandDispatcher::tray_menu_set_height(CommandRequest& request) {
    if (apply_tray_menu_height(request) != nullptr) {
        request.reply.succeed(nlohmann::json(nullptr));
    }
}

} // namespace quillarby::desktop
