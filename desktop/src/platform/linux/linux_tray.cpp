/*
 * Shows the program's mark in the system tray through a GtkStatusIcon and turns its mouse signals
 * into tray events. Building the icon draws the mark at a starting size, stores the handler and
 * connects the signals; later size changes draw the mark again. Presses and releases go through
 * one reporting step, which converts coordinates to physical pixels and keeps the handler's
 * exceptions out of GTK.
 */
#include "linux_tray.h"

#include "glib_handles.h"
#include "stop_program.h"
#include "tray_mark.h"

#include <algorithm>
#include <exception>
#include <string>

namespace quillarby::desktop::linux_host {
namespace {

// GDK numbers the buttons 1 left, 2 middle, 3 right; an extra button, such as 8, is reported as
// middle too.
TrayMouseButton tray_button(guint button) {
    switch (button) {
    case 1:
        return TrayMouseButton::left;
    case 3:
        return TrayMouseButton::right;
    default:
        return TrayMouseButton::middle;
    }
}

/// The side the mark is drawn at until the tray tells the icon's size.
constexpr int kInitialMarkSide = 32;

/// Shows the mark drawn at `side` pixels; false when it could not be drawn.
bool show_mark(GtkStatusIcon* icon, int side) {
    // The status icon takes its own reference to the picture, so this one can be released on
    // return.
    const auto picture = adopt(render_tray_mark(side));
    if (!picture) {
        return false;
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_from_pixbuf(icon, picture.get());
    G_GNUC_END_IGNORE_DEPRECATIONS
    return true;
}

} // namespace

// The handlers go first: they carry `this`, and the GTK object may outlive this reference if
// something else still holds it.
LinuxTrayIcon::~LinuxTrayIcon() {
    if (status_icon_ != nullptr) {
        g_signal_handlers_disconnect_by_data(status_icon_, this);
        g_object_unref(status_icon_);
    }
}

Result<> LinuxTrayIcon::build(const TrayIconSettings& settings, EventHandler handler) {
    // A second build would overwrite the only pointer to the first icon, whose signals would stay
    // connected.
    if (status_icon_ != nullptr) {
        return failure("The tray icon has been built already");
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    status_icon_ = gtk_status_icon_new();
    if (status_icon_ == nullptr) {
        return failure("Unable to create the tray icon");
    }
    gtk_status_icon_set_name(status_icon_, settings.id.c_str());
    gtk_status_icon_set_title(status_icon_, settings.tooltip.c_str());
    gtk_status_icon_set_tooltip_text(status_icon_, settings.tooltip.c_str());
    // The tray shows the product's mark, drawn for the size the tray gives the icon (the
    // settings' window icon is the program's small window picture, not the mark).
    show_mark(status_icon_, kInitialMarkSide);
    // Stored before the signals are connected, so the first event already finds it.
    handler_ = std::move(handler);
    gtk_status_icon_set_visible(status_icon_, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_connect(status_icon_, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(status_icon_, "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(status_icon_, "size-changed", G_CALLBACK(on_size_changed), this);
    return {};
}

// TRUE tells GTK that the picture now fits the new size; on FALSE GTK scales the old picture
// itself.
gboolean LinuxTrayIcon::on_size_changed(GtkStatusIcon* icon, gint size, gpointer) {
    return show_mark(icon, size) ? TRUE : FALSE;
}

// GDK sends a double click as an addition to the ordinary presses, so the handler sees click down,
// click up, click down, double_click down, click up. A third quick press also arrives as a
// GDK_3BUTTON_PRESS, which neither branch reports.
gboolean LinuxTrayIcon::on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    auto* icon = static_cast<LinuxTrayIcon*>(self);
    if (event->type == GDK_2BUTTON_PRESS) {
        icon->report(*event, TrayIconEventKind::double_click, TrayButtonState::down);
    } else if (event->type == GDK_BUTTON_PRESS) {
        icon->report(*event, TrayIconEventKind::click, TrayButtonState::down);
    }
    // FALSE lets the signal go on to other handlers.
    return FALSE;
}

gboolean LinuxTrayIcon::on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    static_cast<LinuxTrayIcon*>(self)->report(*event, TrayIconEventKind::click,
                                              TrayButtonState::up);
    return FALSE;
}

void LinuxTrayIcon::report(const GdkEventButton& event, TrayIconEventKind kind,
                           TrayButtonState state) {
    if (!handler_) {
        return;
    }
    // GTK's screen coordinates are logical; the core works in physical pixels.
    int scale = 1;
    // An event without a window keeps a scale of 1. At scale 2 a root position of (700, 10) is
    // reported as (1400, 20).
    if (event.window != nullptr) {
        scale = std::max(1, gdk_window_get_scale_factor(event.window));
    }
    // GTK's C code calls this through the signal handlers, and a C++ exception must not unwind
    // through it, so a failure ends as a diagnostic line and later events are still delivered.
    try {
        handler_(TrayIconEvent{kind, tray_button(event.button), state,
                               ScreenPoint{event.x_root * scale, event.y_root * scale}});
    } catch (const std::exception& error) {
        print_diagnostic_line(std::string("tray icon: ") + error.what());
    } catch (...) {
        print_diagnostic_line("tray icon: unexpected failure");
    }
}

} // namespace quillarby::desktop::linux_host
