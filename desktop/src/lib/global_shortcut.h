#pragma once
// The system-wide toggle-window hot key: normalising a chord into an accelerator, registering it
// through the platform's hot-key backend and replacing the previous one, and what a press does.

#include "host_seams.h"
#include "platform.h"
#include "result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop {

enum class HotkeyEventKind { Press, Release };

/// Called on the main thread for each press and each release of a registered accelerator.
using HotkeyHandler = std::function<void(HotkeyEventKind)>;

/// The platform's system-wide hot keys, keyed by accelerator text ("CommandOrControl+Shift+KeyR").
class HotkeyBackend {
public:
    virtual ~HotkeyBackend() = default;
    /// Parses and registers `accelerator`; an error text says why it cannot be (unknown key, a
    /// chord the platform cannot grab, held by another program).
    virtual Result<> register_hotkey(const std::string& accelerator, HotkeyHandler handler) = 0;
    /// Removes a registration made by `register_hotkey`.
    virtual Result<> unregister_hotkey(const std::string& accelerator) = 0;
};

inline constexpr std::string_view kEmptyShortcutError = "Global shortcut cannot be empty";
inline constexpr std::string_view kShortcutStateUnavailable =
    "Global shortcut state is unavailable";
inline constexpr std::string_view kRegisterShortcutError = "Unable to register global shortcut: ";
inline constexpr std::string_view kReplaceShortcutError = "Unable to replace global shortcut: ";

/// The accelerator of a chord: pieces between "+" trimmed, empty ones dropped, "Ctrl", "Meta" and
/// "Primary" renamed. Nothing when no hot key is wanted (no chord, or a blank one); an error when
/// the chord holds only separators.
Result<std::optional<std::string>> normalize_toggle_chord(const std::optional<std::string>& chord);

/// Registers `chord` as the toggle hot key with `handler` and replaces the stored one; the
/// previous hot key stays in force whenever this fails.
Result<> set_toggle_shortcut(GlobalShortcutState& state, HotkeyBackend& backend,
                             const std::optional<std::string>& chord, const HotkeyHandler& handler);

/// What a hot-key event does to the main window: on a press, a visible window has its geometry
/// saved (`save_state`) and is hidden; otherwise it is shown and focused. Releases do nothing.
void on_toggle_shortcut(HotkeyEventKind kind, WindowRegistry& windows,
                        const std::function<void(HostWindow&)>& save_state);

/// The toggle-shortcut seam over a backend: `set_toggle_shortcut` with `on_toggle_shortcut` as
/// the handler.
class GlobalShortcutService final : public ToggleShortcutService {
public:
    GlobalShortcutService(GlobalShortcutState& state, HotkeyBackend& backend, HotkeyHandler handler)
        : state_(state), backend_(backend), handler_(std::move(handler)) {}

    Result<> set_toggle_shortcut(std::optional<std::string> chord) override;

private:
    GlobalShortcutState& state_;
    HotkeyBackend& backend_;
    HotkeyHandler handler_;
};

} // namespace quillarby::desktop
