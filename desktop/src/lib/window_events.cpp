/*
 * Carries out the policy for closing, destroying and unfocusing windows, and reports a finished
 * page load. handle_window_event acts on the window and the host's parts directly and returns only
 * what is left to its caller: whether to prevent the close, and whether to exit. Nothing is
 * remembered between calls.
 */
#include "window_events.h"

#include "app_dirs.h"
#include "main_window.h"
#include "tray_menu_window.h"

namespace quillarby::desktop {
namespace {

// Can run twice for one window, on the close request and again on destruction, so both steps must
// bear repetition. The geometry is saved first, so it does not depend on how the shutdown ends,
// and it is saved even when there is no sidecar.
void save_and_stop_sidecar(const AppContext& context, HostServices& services,
                           const HostSeams& seams, HostWindow& main) {
    save_main_window_state(main, services.files,
                           window_state_path(services.environment, context.config.identifier));
    if (seams.sidecar != nullptr) {
        seams.sidecar->shutdown();
    }
}

} // namespace

WindowEventResponse handle_window_event(const AppContext& context, HostServices services,
                                        const HostSeams& seams, std::string_view label,
                                        HostWindow& window, WindowEventKind kind) {
    if (label == kMainWindowLabel && kind == WindowEventKind::close_requested) {
        save_and_stop_sidecar(context, services, seams, window);
        return WindowEventResponse{.prevent_close = true, .exit_code = 0};
    }
    if (label == kMainWindowLabel && kind == WindowEventKind::destroyed) {
        save_and_stop_sidecar(context, services, seams, window);
        return {};
    }
    if (label == "chat" && kind == WindowEventKind::close_requested) {
        (void)window.hide();
        // The result of hiding is dropped: even if it fails, the close is prevented. The empty
        // exit code keeps the program running.
        return WindowEventResponse{.prevent_close = true, .exit_code = std::nullopt};
    }
    if (label == kTrayMenuWindowLabel && kind == WindowEventKind::focus_lost &&
        seams.tray != nullptr) {
        seams.tray->menu_focus_lost();
    }
    return {};
}

std::string page_load_text(std::string_view scheme, std::string_view host) {
    return "Desktop UI loaded from " + std::string(scheme) + "://" + std::string(host);
}

void handle_page_loaded(const AppContext& context, HostServices services, std::string_view label,
                        std::string_view scheme, std::string_view host) {
    if (label != kMainWindowLabel) {
        return;
    }
    const auto text = page_load_text(scheme, host);
    services.log.line(text);
    if (!services.environment.variable(kAppDirVariable)) {
        return;
    }
    // The result of the write is ignored, so a failure costs only the report file; the log line is
    // already out.
    const auto folder = app_data_dir(services.environment, context.config.identifier);
    (void)services.files.write_file_whole(folder / kPageLoadFileName, text);
}

} // namespace quillarby::desktop
