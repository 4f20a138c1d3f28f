#include "host_core.h"

#include "app_dirs.h"
#include "main_window.h"
#include "setup.h"
#include "stop_program.h"
#include "update_policy.h"

namespace quillarby::desktop {

HostCore::HostCore(AppContext context, HostServices services)
    : context_(std::move(context)), services_(services),
      dispatcher_(context_, services_, seams_, shortcut_) {}

void HostCore::register_command_body(std::string_view name, CommandHandler body) {
    dispatcher_.register_command_body(name, std::move(body));
}

void HostCore::register_operation(std::string name, CommandMode mode, CommandHandler handler) {
    dispatcher_.register_operation(std::move(name), mode, std::move(handler));
}

void HostCore::invoke(CommandCaller caller, std::string command, nlohmann::json args,
                      ReplyCallback reply) {
    dispatcher_.dispatch(std::move(caller), std::move(command), std::move(args), std::move(reply));
}

MaybeError HostCore::setup() {
    return setup_app(context_, services_, seams_);
}

void HostCore::setup_or_stop() {
    if (auto error = setup()) {
        stop_program(setup_hook_failure_message(*error));
    }
}

void HostCore::on_second_instance(const std::vector<std::string>&, const std::string&) {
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

void HostCore::save_main_window_state(HostWindow& main_window) {
    desktop::save_main_window_state(main_window, services_.files, window_state_path());
}

void HostCore::restore_main_window_state(HostWindow& main_window) {
    desktop::restore_main_window_state(main_window, services_.files, window_state_path());
}

std::filesystem::path HostCore::app_data_dir() const {
    return desktop::app_data_dir(services_.environment, context_.config.identifier);
}

std::optional<std::filesystem::path> HostCore::window_state_path() const {
    return desktop::window_state_path(services_.environment, context_.config.identifier);
}

ShellStatus HostCore::shell_status() {
    return desktop::shell_status(shortcut_, context_.config.plugin_settings);
}

bool HostCore::accept_update(const SemVer& remote) const {
    return accept_beta_update(context_.package.version, remote);
}

} // namespace quillarby::desktop
