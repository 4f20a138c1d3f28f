/*
 * Opens, sizes, places and closes the tray menu's window as icon clicks, page reports and focus
 * changes come in. A right click goes straight to `open_tray_menu` when the page is ready;
 * otherwise its point waits in the state until `mark_page_ready` hands it to its caller. The state
 * lock is released before any call to a window, so a call that leads back into this class does not
 * meet a held lock.
 */
#include "tray_menu.h"

#include "main_window.h"
#include "tray_menu_geometry.h"
#include "tray_menu_window.h"

#include <cmath>

namespace quillarby::desktop {

TrayMenu::TrayMenu(Services services, std::string tooltip, std::optional<WindowIcon> icon)
    : services_(services), tooltip_(std::move(tooltip)), icon_(icon) {}

Result<> TrayMenu::build_tray_icon() {
    // The handler keeps `this` and the icon lives until the process ends, so this object must live
    // as long as events can arrive.
    return services_.icon.build(TrayIconSettings{"main", tooltip_, icon_},
                                [this](const TrayIconEvent& event) { on_tray_icon_event(event); });
}

TrayMenuState TrayMenu::state() {
    return *state_.lock_or_stop(kTrayMenuStatePoisoned);
}

HostWindow* TrayMenu::ensure_window(bool& built) {
    built = false;
    if (HostWindow* window = services_.windows.find_window(kTrayMenuWindowLabel)) {
        return window;
    }
    auto created = services_.windows.create_window(tray_menu_window_definition());
    if (!created) {
        services_.log.line("Unable to open tray menu: " + created.error());
        return nullptr;
    }
    built = true;
    // A new page has to report its height before the menu can show it.
    state_.lock_or_stop(kTrayMenuStatePoisoned)->ready = false;
    return *created;
}

void TrayMenu::ensure_tray_menu_window() {
    bool built = false;
    (void)ensure_window(built);
}

void TrayMenu::on_tray_icon_event(const TrayIconEvent& event) {
    // Only the release counts, so the press of the same click does nothing. A double click carries
    // no state and is matched by its button alone.
    const bool left_release = event.kind == TrayIconEventKind::click &&
                              event.button == TrayMouseButton::left &&
                              event.state == TrayButtonState::up;
    const bool left_double =
        event.kind == TrayIconEventKind::double_click && event.button == TrayMouseButton::left;
    if (left_release || left_double) {
        close_tray_menu();
        show_main_window(services_.windows);
        return;
    }
    if (event.kind != TrayIconEventKind::click || event.button != TrayMouseButton::right ||
        event.state != TrayButtonState::up) {
        return;
    }
    bool ready = false;
    {
        auto state = state_.lock_or_stop(kTrayMenuStatePoisoned);
        ready = state->ready;
        if (!ready) {
            state->pending_open = event.position;
        }
    }
    if (ready) {
        open_tray_menu(event.position);
    }
}

void TrayMenu::open_tray_menu(ScreenPoint point) {
    bool built = false;
    HostWindow* window = ensure_window(built);
    if (window == nullptr) {
        return;
    }
    double height = kTrayMenuInitialHeight;
    {
        auto state = state_.lock_or_stop(kTrayMenuStatePoisoned);
        if (built) {
            // Opening now would show a page that does not listen yet: its report opens it.
            state->pending_open = point;
            return;
        }
        state->anchor = point;
        height = state->height;
    }
    // Suppose the counter is 4 and a close check was armed at 4: it becomes 5 here, and that check
    // then finds 5 and leaves the reopened menu alone.
    const std::uint64_t armed = ++generation_;
    // Size and position are set before showing, so a hidden window does not first appear at its
    // old place.
    resize(*window, height);
    position_tray_menu(*window, point, height);
    (void)window->show();
    (void)window->set_focus();
    emit_to_tray_menu("tray-menu-open");
    focus_retry_ = Timer::once(services_.loop, kTrayMenuFocusRetryDelay,
                               [this, armed] { refocus_if_current(armed); });
}

void TrayMenu::close_tray_menu() {
    // Advanced even when there is no window or it is hidden already, so that delayed checks armed
    // earlier are voided in any case.
    ++generation_;
    emit_to_tray_menu("tray-menu-close");
    if (HostWindow* window = services_.windows.find_window(kTrayMenuWindowLabel)) {
        (void)window->hide();
    }
}

void TrayMenu::position_tray_menu(HostWindow& window, ScreenPoint point, double height) {
    const auto monitor = monitor_holding(services_.displays.monitors(), point);
    if (!monitor) {
        return;
    }
    (void)window.set_outer_position(tray_menu_position(*monitor, point, height));
}

void TrayMenu::set_menu_height(double measured) {
    const auto height = accepted_tray_menu_height(measured);
    if (!height) {
        return;
    }
    std::optional<ScreenPoint> anchor;
    {
        auto state = state_.lock_or_stop(kTrayMenuStatePoisoned);
        // Accepted heights are whole numbers, so a difference below 1 means the same height: 360
        // after 360 ends here, 361 goes on.
        if (std::abs(state->height - *height) < 1) {
            return;
        }
        state->height = *height;
        anchor = state->anchor;
    }
    // The height is stored by now, so without a window it still serves the next opening.
    HostWindow* window = services_.windows.find_window(kTrayMenuWindowLabel);
    if (window == nullptr) {
        return;
    }
    resize(*window, *height);
    // A hidden window is only resized; the next opening places it with the new height.
    if (window->is_visible().value_or(false) && anchor) {
        position_tray_menu(*window, *anchor, *height);
    }
}

std::optional<ScreenPoint> TrayMenu::mark_page_ready() {
    auto state = state_.lock_or_stop(kTrayMenuStatePoisoned);
    state->ready = true;
    // Taking the point out makes one right click open the menu once, even if the page reports
    // again.
    return std::exchange(state->pending_open, std::nullopt);
}

void TrayMenu::menu_focus_lost() {
    // Checks that fired or that a later opening or closing voided have nothing left to do.
    const std::uint64_t current = generation_.load();
    // Erasing an entry destroys its timer and thereby cancels it. A fired check only marks itself,
    // and its entry stays until a later focus loss removes it here.
    pending_closes_.remove_if([current](const PendingClose& check) {
        return check.fired || check.generation != current;
    });
    // The timer's task keeps a reference to this entry. A list leaves its elements in place when
    // others are added or removed; a vector could move them and break that reference.
    auto& check = pending_closes_.emplace_back(PendingClose{current, false, Timer{}});
    check.timer = Timer::once(services_.loop, kTrayMenuAutoCloseDelay,
                              [this, &check] { close_if_current(check); });
}

void TrayMenu::resize(HostWindow& window, double height) {
    (void)window.set_inner_size(tray_menu_physical_size(height, window.scale_factor().value_or(1)));
}

void TrayMenu::emit_to_tray_menu(std::string_view event) {
    try {
        services_.events.emit_to(kTrayMenuWindowLabel, event, nullptr);
    } catch (...) {
        // The menu works on without its page hearing of it.
    }
}

void TrayMenu::refocus_if_current(std::uint64_t armed) {
    if (generation_.load() != armed) {
        return;
    }
    HostWindow* window = services_.windows.find_window(kTrayMenuWindowLabel);
    // A visibility that cannot be read counts as hidden, so a menu that may be closed is not given
    // the focus.
    if (window == nullptr || !window->is_visible().value_or(false)) {
        return;
    }
    if (!window->is_focused().value_or(false)) {
        (void)window->set_focus();
    }
}

void TrayMenu::close_if_current(PendingClose& check) {
    check.fired = true;
    // `check` may be gone once the menu closes (hiding the window can report another focus
    // loss); nothing below touches it.
    if (generation_.load() != check.generation) {
        return;
    }
    HostWindow* window = services_.windows.find_window(kTrayMenuWindowLabel);
    if (window == nullptr || !window->is_visible().value_or(false)) {
        return;
    }
    // A focus that cannot be read counts as lost and closes the menu. If the window regained the
    // focus within the delay, the menu stays open.
    if (!window->is_focused().value_or(false)) {
        close_tray_menu();
    }
}

} // namespace quillarby::desktop
