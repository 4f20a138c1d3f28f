/*
 * Keeps one global hot key in line with the requested chord and toggles the main window when it is
 * pressed. A chord is normalized to an accelerator, compared with the stored registration, and
 * passed to the backend only if the two differ. A new registration is recorded only after the
 * backend calls have succeeded, so a failed change leaves the earlier record in place.
 */
#include "global_shortcut.h"

#include "main_window.h"

#include <vector>

namespace quillarby::desktop {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Matching is case-sensitive: "ctrl" and other unknown pieces pass through unchanged.
std::string accelerator_piece(std::string_view piece) {
    if (piece == "Ctrl") {
        return "Control";
    }
    if (piece == "Meta") {
        return "Super";
    }
    if (piece == "Primary") {
        return "CommandOrControl";
    }
    return std::string(piece);
}

} // namespace

// No chord or a blank one is a success that means no shortcut, while a lone "+" is an error. Empty
// pieces are skipped, so " Ctrl + + K" becomes "Control+K".
Result<std::optional<std::string>> normalize_toggle_chord(const std::optional<std::string>& chord) {
    if (!chord || trim(*chord).empty()) {
        return std::optional<std::string>();
    }
    std::string accelerator;
    std::string_view rest = *chord;
    while (true) {
        const auto plus = rest.find('+');
        // For the last piece plus is npos, and substr then takes all the remaining text.
        const auto piece = trim(rest.substr(0, plus));
        if (!piece.empty()) {
            if (!accelerator.empty()) {
                accelerator += '+';
            }
            accelerator += accelerator_piece(piece);
        }
        if (plus == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(plus + 1);
    }
    if (accelerator.empty()) {
        return failure(std::string(kEmptyShortcutError));
    }
    return std::optional<std::string>(std::move(accelerator));
}

Result<> set_toggle_shortcut(GlobalShortcutState& state, HotkeyBackend& backend,
                             const std::optional<std::string>& chord,
                             const HotkeyHandler& handler) {
    auto normalized = normalize_toggle_chord(chord);
    if (!normalized) {
        return failure(normalized.error());
    }
    const std::optional<std::string>& accelerator = *normalized;
    // The guard lives until the function returns, so the comparison, the backend calls and the
    // update happen under one lock.
    auto guard = state.lock();
    if (!guard) {
        return failure(std::string(kShortcutStateUnavailable));
    }
    std::optional<RegisteredShortcut>& stored = **guard;
    if (!accelerator && !stored) {
        return {};
    }
    // Reading *chord is valid here because an accelerator exists only when a chord was given.
    if (accelerator && stored && *chord == stored->requested_chord) {
        return {};
    }
    // The same accelerator written differently: the registration in force is the wanted one, so
    // only the caller's text changes. Registering it again and then unregistering the old one
    // would remove the hot key while the state still claims it.
    if (accelerator && stored && *accelerator == stored->normalized_chord) {
        stored->requested_chord = *chord;
        return {};
    }
    // The new key is registered before the old one is removed, so if the backend refuses it, the
    // old shortcut remains registered.
    if (accelerator) {
        if (auto registered = backend.register_hotkey(*accelerator, handler); !registered) {
            return failure(std::string(kRegisterShortcutError) + registered.error());
        }
    }
    if (stored) {
        if (auto removed = backend.unregister_hotkey(stored->normalized_chord); !removed) {
            // The state still names the old key, so the new registration is withdrawn to match it.
            if (accelerator) {
                (void)backend.unregister_hotkey(*accelerator);
            }
            return failure(std::string(kReplaceShortcutError) + removed.error());
        }
    }
    if (accelerator) {
        stored = RegisteredShortcut{*chord, *accelerator};
    } else {
        stored.reset();
    }
    return {};
}

void on_toggle_shortcut(HotkeyEventKind kind, WindowRegistry& windows,
                        const std::function<void(HostWindow&)>& save_state) {
    // Reacting to other kinds too could toggle the window a second time for one keystroke.
    if (kind != HotkeyEventKind::Press) {
        return;
    }
    HostWindow* main = windows.find_window(kMainWindowLabel);
    if (main == nullptr) {
        return;
    }
    // A visibility that cannot be read counts as hidden, so the window is shown. When hiding,
    // save_state runs first, while the window is still on screen.
    if (main->is_visible().value_or(false)) {
        save_state(*main);
        (void)main->hide();
        return;
    }
    (void)main->show();
    (void)main->set_focus();
}

Result<> GlobalShortcutService::set_toggle_shortcut(std::optional<std::string> chord) {
    // The qualifier is needed because the member of the same name hides the free function.
    return desktop::set_toggle_shortcut(state_, backend_, chord, handler_);
}

} // namespace quillarby::desktop
