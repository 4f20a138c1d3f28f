#pragma once
// Services of later subsystems that the core calls: the global toggle shortcut and the tray
// menu. The sidecar supervisor is `SidecarService` (sidecar_service.h). The adapter installs
// implementations in `HostSeams`; while one is missing, the core skips or refuses what needs it
// (see host_core.h).

#include "host_types.h"
#include "poisonable_mutex.h"

#include <optional>
#include <string>

namespace quillarby::desktop {

/// The toggle shortcut that is registered: the chord exactly as its caller passed it, and the
/// normalised chord registered with the platform.
struct RegisteredShortcut {
    std::string requested_chord;
    std::string normalized_chord;
};

/// Held for the whole process; the shortcut service changes it, the shell status reads it.
using GlobalShortcutState = PoisonableMutex<std::optional<RegisteredShortcut>>;

inline constexpr std::string_view kGlobalShortcutPoisoned = "global shortcut mutex poisoned";

class ToggleShortcutService {
public:
    virtual ~ToggleShortcutService() = default;
    /// Registers `chord` as the toggle-window shortcut (none or blank: no shortcut) and records
    /// it in the `GlobalShortcutState`; answers an error text when that fails.
    virtual Result<> set_toggle_shortcut(std::optional<std::string> chord) = 0;
};

class TrayMenuService {
public:
    virtual ~TrayMenuService() = default;
    /// Builds the tray icon; an error ends start-up.
    virtual Result<> build_tray_icon() = 0;
    /// Makes sure the `tray-menu` window exists; prints its own failures.
    virtual void ensure_tray_menu_window() = 0;
    /// Applies a height that the tray page measured (logical pixels).
    virtual void set_menu_height(double height) = 0;
    /// Marks the tray page ready and takes out a pending open point, if any.
    virtual std::optional<ScreenPoint> mark_page_ready() = 0;
    /// Opens the tray menu at `point`.
    virtual void open_tray_menu(ScreenPoint point) = 0;
    /// Closes the tray menu (also when it is hidden or has no window).
    virtual void close_tray_menu() = 0;
    /// The `tray-menu` window lost the focus: the menu closes itself shortly after unless it is
    /// reopened or focused again.
    virtual void menu_focus_lost() = 0;
};

} // namespace quillarby::desktop
