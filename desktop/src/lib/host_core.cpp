/*
 * Connects a platform adapter to the portable parts of the program, mostly by passing its own
 * context, services, seams and shortcut state to free functions. Page calls arrive as plain or
 * framed messages, are decoded, have their command name mapped, and meet in `invoke`, which hands
 * them to the dispatcher. Start-up creates the configured windows first and runs the setup hook
 * afterwards; an error in either goes to `stop_program`. Window events, page loads, file drags and
 * the toggle hot key enter through their own methods.
 */
#include "host_core.h"

#include "app_dirs.h"
#include "main_window.h"
#include "monitors.h"
#include "page_bridge/command_names.h"
#include "page_bridge/page_message.h"
#include "page_bridge/web_message.h"
#include "setup.h"
#include "stop_program.h"
#include "system_operations.h"
#include "update_policy.h"
#include "window_operations.h"

namespace quillarby::desktop {

// The dispatcher is given the core's own members, so it is declared last in the class and built
// after them. Moving it above `seams_` or `shortcut_` would hand it members that are not
// constructed yet.
HostCore::HostCore(AppContext context, HostServices services)
    : context_(std::move(context)), services_(services),
      dispatcher_(context_, services_, seams_, shortcut_) {
    register_window_operations(dispatcher_, services_.windows, services_.events);
    register_system_operations(dispatcher_, services_.dialogs, services_.opener);
}

void HostCore::start() {
    // Windows are created in configuration order, and setup follows only after the loop, so the
    // hook finds the start windows in place. Definitions not marked for start are skipped here and
    // can be created later through `create_window`.
    for (const auto& definition : context_.config.windows) {
        if (!definition.created_at_start) {
            continue;
        }
        if (auto created = create_window(definition); !created) {
            stop_program(window_creation_failure_message(created.error()));
        }
    }
    setup_or_stop();
}

Result<HostWindow*> HostCore::create_window(const WindowDefinition& definition) {
    return services_.windows.create_window(definition);
}

// `reply` is used on exactly one path: called here with the decoding error, or moved into `invoke`
// with the decoded call.
void HostCore::on_page_message(CommandCaller caller, std::string_view message,
                               ReplyCallback reply) {
    auto call = parse_page_call(message);
    if (!call) {
        reply(failure(call.error()));
        return;
    }
    invoke(std::move(caller), operation_name(call->command), std::move(call->args),
           std::move(reply));
}

void HostCore::on_web_message(std::string_view label, std::string_view text,
                              const WebMessageSender& sender,
                              std::function<void(std::string)> post_reply) {
    auto outcome = read_web_message(text, sender);
    // A refusal carries its call id, so the error can be framed for the call that is waiting for
    // it.
    if (const auto* refusal = std::get_if<WebMessageRefusal>(&outcome)) {
        post_reply(web_message_reply(refusal->call_id, failure(refusal->error)));
        return;
    }
    auto* call = std::get_if<WebMessageCall>(&outcome);
    // Neither a refusal nor a call means there is no call id to address an answer to, so the
    // message is dropped without a reply.
    if (call == nullptr) {
        return;
    }
    // The label is copied into the caller, and the id and `post_reply` are owned by the closure,
    // because a task may answer after this method has returned and its views have expired.
    invoke(CommandCaller{std::string(label), true}, operation_name(call->call.command),
           std::move(call->call.args),
           [id = call->call_id, post = std::move(post_reply)](CommandOutcome answer) {
               post(web_message_reply(id, answer));
           });
}

bool HostCore::has_body(std::string_view name) const {
    return dispatcher_.has_body(name);
}

void HostCore::request_exit(int code) {
    services_.loop.request_exit(code);
}

std::optional<MonitorInfo> HostCore::monitor_at(ScreenPoint point) const {
    // The `desktop::` prefix is required: inside the class the plain name finds the member, which
    // hides the free function. The same holds for the other forwarders below. The monitor list is
    // fetched on each call, not cached.
    return desktop::monitor_at(services_.displays.monitors(), point);
}

void HostCore::on_file_drop(std::string_view label, const FileDropEvent& event) {
    // Only a definition that is found can block the drop. A window whose label has no definition
    // still receives its events.
    if (const auto* definition = context_.config.window(label);
        definition != nullptr && !definition->file_drop_enabled) {
        return;
    }
    services_.events.emit_to(label, file_drop_event_name(event.kind), file_drop_payload(event));
}

void HostCore::invoke(CommandCaller caller, std::string command, nlohmann::json args,
                      ReplyCallback reply) {
    dispatcher_.dispatch(std::move(caller), std::move(command), std::move(args), std::move(reply));
}

Result<> HostCore::setup() {
    return setup_app(context_, services_, seams_);
}

void HostCore::setup_or_stop() {
    // `setup` returns its error to the caller; this variant is for start-up, where an error ends
    // the program.
    if (auto done = setup(); !done) {
        stop_program(setup_hook_failure_message(done.error()));
    }
}

void HostCore::on_second_instance(const std::vector<std::string>&, const std::string&) {
    // The window comes forward before the event is sent, so an emitter that throws cannot keep the
    // second launch from showing it.
    show_main_window();
    try {
        services_.events.emit_all("single-instance", nullptr);
    } catch (...) {
        // A failure to emit is ignored.
    }
}

WindowEventResponse HostCore::on_window_event(std::string_view label, HostWindow& window,
                                              WindowEventKind kind) {
    return handle_window_event(context_, services_, seams_, label, window, kind);
}

void HostCore::on_page_loaded(std::string_view label, std::string_view scheme,
                              std::string_view host) {
    handle_page_loaded(context_, services_, label, scheme, host);
}

void HostCore::show_main_window() {
    desktop::show_main_window(services_.windows);
}

void HostCore::on_toggle_shortcut(HotkeyEventKind kind) {
    desktop::on_toggle_shortcut(kind, services_.windows,
                                [this](HostWindow& main) { save_main_window_state(main); });
}

void HostCore::save_main_window_state(HostWindow& main_window) {
    desktop::save_main_window_state(main_window, services_.files, window_state_path());
}

void HostCore::restore_main_window_state(HostWindow& main_window) {
    desktop::restore_main_window_state(main_window, services_.files, services_.displays,
                                       window_state_path());
}

std::filesystem::path HostCore::app_data_dir() const {
    return desktop::app_data_dir(services_.environment, context_.config.identifier);
}

// May be empty; saving and restoring the window state then do nothing.
std::optional<std::filesystem::path> HostCore::window_state_path() const {
    return desktop::window_state_path(services_.environment, context_.config.identifier);
}

ShellStatus HostCore::shell_status() {
    return desktop::shell_status(shortcut_, context_.config.plugin_settings,
                                 seams_.updater_available);
}

bool HostCore::accept_update(const SemVer& remote) const {
    return accept_beta_update(context_.package.version, remote);
}

} // namespace quillarby::desktop
