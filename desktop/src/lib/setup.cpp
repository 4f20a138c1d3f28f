/*
 * Runs the start-up steps in a fixed order and turns start-up errors into message text. A shortcut
 * that can't be registered is only logged, whereas a failed tray icon, window show or sidecar
 * start is returned at once and the later steps don't run. The integrations come in through seams
 * that may be null.
 */
#include "setup.h"

#include "app_dirs.h"
#include "main_window.h"
#include "toggle_chord.h"

namespace quillarby::desktop {
namespace {

Result<> set_toggle_shortcut(const HostSeams& seams, std::optional<std::string> chord) {
    // Reported as an ordinary failure, so the caller logs it and goes through the same fallback as
    // for a refused chord.
    if (seams.toggle_shortcut == nullptr) {
        return failure("Global shortcuts are not available");
    }
    return seams.toggle_shortcut->set_toggle_shortcut(std::move(chord));
}

void register_toggle_shortcut(const AppContext& context, HostServices& services,
                              const HostSeams& seams) {
    const auto config_path =
        app_data_dir(services.environment, context.config.identifier) / kShortcutConfigFileName;
    const auto chord = choose_toggle_chord(services.files.read_file(config_path));
    if (auto registered = set_toggle_shortcut(seams, chord); !registered) {
        // The error is logged before the one retry, whose own result is dropped: start-up goes on
        // even without a shortcut.
        services.log.line(registered.error() + "; falling back to the default global shortcut");
        (void)set_toggle_shortcut(seams, std::string(kDefaultToggleChord));
    }
}

} // namespace

Result<> setup_app(const AppContext& context, HostServices services, const HostSeams& seams) {
    register_toggle_shortcut(context, services, seams);
    if (seams.tray != nullptr) {
        if (auto built = seams.tray->build_tray_icon(); !built) {
            return built;
        }
        seams.tray->ensure_tray_menu_window();
    }
    if (HostWindow* main = services.windows.find_window(kMainWindowLabel)) {
        // The saved state is applied while the window is still hidden, so it isn't seen moving
        // into place.
        restore_main_window_state(
            *main, services.files, services.displays,
            window_state_path(services.environment, context.config.identifier));
        if (auto shown = main->show(); !shown) {
            return shown;
        }
        (void)main->set_focus();
    }
    // Last, so an earlier error leaves no sidecar started; its result becomes the result of the
    // whole set-up.
    if (seams.sidecar != nullptr) {
        return seams.sidecar->start();
    }
    return {};
}

std::string setup_hook_failure_message(std::string_view error) {
    return "Failed to setup app: error encountered during setup hook: " + std::string(error);
}

std::string window_creation_failure_message(std::string_view error) {
    return "Failed to setup app: " + std::string(error);
}

} // namespace quillarby::desktop
