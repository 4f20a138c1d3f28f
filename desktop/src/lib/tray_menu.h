#pragma once
// The tray menu: the tray icon's clicks, the `tray-menu` window (built when missing, opened at the
// click point, closed), the height its page reports, and two delayed checks: a focus retry 80 ms
// after each opening and a close 240 ms after the window lost the focus.
//
// Everything runs on the UI thread; the delayed checks are timers of the event loop. Every
// opening and every closing advances a generation counter, and a delayed check acts only while
// the counter still holds the value it was armed with, so a later opening or closing voids it.
//
// The page of a `tray-menu` window reports its height with `tray_menu_ready` once it listens for
// the menu's events; until then a right click only records where the menu is to open. A window
// that was destroyed (a close request destroys it) is built again on the next opening, and that
// opening waits for the new page's report in the same way.

#include "event_emitter.h"
#include "host_seams.h"
#include "platform.h"
#include "poisonable_mutex.h"
#include "timer.h"
#include "tray_icon.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <optional>
#include <string>

namespace quillarby::desktop {

inline constexpr std::chrono::milliseconds kTrayMenuFocusRetryDelay{80};
inline constexpr std::chrono::milliseconds kTrayMenuAutoCloseDelay{240};
inline constexpr std::string_view kTrayMenuStatePoisoned = "tray menu state mutex poisoned";

struct TrayMenuState {
    /// Where to open the menu once its page is ready (the latest right click before that).
    std::optional<ScreenPoint> pending_open;
    /// Where the menu was last opened; kept to re-place it when its height changes.
    std::optional<ScreenPoint> anchor;
    /// The accepted height, logical pixels: a whole number within 140..460.
    double height = 360;
    /// The page of the current `tray-menu` window has reported its height.
    bool ready = false;
};

class TrayMenu final : public TrayMenuService {
public:
    struct Services {
        WindowRegistry& windows;
        EventEmitter& events;
        EventLoop& loop;
        Displays& displays;
        DiagnosticLog& log;
        TrayIcon& icon;
    };
    /// `tooltip` is the product name; `icon` the default window icon, when there is one.
    TrayMenu(Services services, std::string tooltip, std::optional<WindowIcon> icon);
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    Result<> build_tray_icon() override;
    void ensure_tray_menu_window() override;
    void set_menu_height(double height) override;
    std::optional<ScreenPoint> mark_page_ready() override;
    void open_tray_menu(ScreenPoint point) override;
    void close_tray_menu() override;
    void menu_focus_lost() override;

    /// The icon's handler: a left click (or double click) closes the menu and brings the main
    /// window forward; a right click opens the menu, or records the point while the page is not
    /// ready; every other event does nothing.
    void on_tray_icon_event(const TrayIconEvent& event);
    /// Moves the window next to `point` for a menu `height` logical pixels high; left where it is
    /// when no monitor holds the point.
    void position_tray_menu(HostWindow& window, ScreenPoint point, double height);

    std::uint64_t generation() const { return generation_.load(); }
    TrayMenuState state();

private:
    struct PendingClose {
        std::uint64_t generation;
        bool fired = false;
        Timer timer;
    };
    /// The `tray-menu` window, built when missing; `built` tells whether it was built now.
    HostWindow* ensure_window(bool& built);
    void resize(HostWindow& window, double height);
    void emit_to_tray_menu(std::string_view event);
    void refocus_if_current(std::uint64_t armed);
    void close_if_current(PendingClose& check);

    Services services_;
    std::string tooltip_;
    std::optional<WindowIcon> icon_;
    PoisonableMutex<TrayMenuState> state_;
    std::atomic<std::uint64_t> generation_{0};
    Timer focus_retry_;
    std::list<PendingClose> pending_closes_;
};

} // namespace quillarby::desktop
