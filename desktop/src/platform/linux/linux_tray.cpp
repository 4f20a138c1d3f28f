#include "linux_tray.h"

#include "glib_handles.h"
#include "stop_program.h"
#include "tray_menu_window.h"

namespace quillarby::desktop::linux_host {

LinuxTray::LinuxTray(WindowSet& windows, WindowIcon icon) : windows_(windows), icon_(icon) {}

LinuxTray::~LinuxTray() {
    if (status_icon_ != nullptr) {
        g_signal_handlers_disconnect_by_data(status_icon_, this);
        g_object_unref(status_icon_);
    }
}

Result<> LinuxTray::build_tray_icon() {
    if (status_icon_ != nullptr) {
        return {};
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    status_icon_ = gtk_status_icon_new();
    if (status_icon_ == nullptr) {
        return failure("Unable to create the tray icon");
    }
    gtk_status_icon_set_name(status_icon_, "main");
    gtk_status_icon_set_tooltip_text(status_icon_, "Quillarby");
    if (icon_.width > 0 && icon_.rgba.size() >= std::size_t{icon_.width} * icon_.height * 4) {
        // The pixels live in the program's read-only data; the picture refers to them in place.
        const auto picture = adopt(gdk_pixbuf_new_from_data(
            icon_.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon_.width),
            static_cast<int>(icon_.height), static_cast<int>(icon_.width * 4), nullptr, nullptr));
        gtk_status_icon_set_from_pixbuf(status_icon_, picture.get());
    }
    gtk_status_icon_set_visible(status_icon_, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_connect(status_icon_, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(status_icon_, "button-release-event", G_CALLBACK(on_button_release), this);
    return {};
}

void LinuxTray::ensure_tray_menu_window() {
    if (auto created = windows_.create_window(tray_menu_window_definition()); !created) {
        print_diagnostic_line("Unable to open tray menu: " + created.error());
    }
}

gboolean LinuxTray::on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    if (event->type == GDK_2BUTTON_PRESS) {
        static_cast<LinuxTray*>(self)->report(event->button, TrayClick::double_click, *event);
    }
    return FALSE;
}

gboolean LinuxTray::on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    static_cast<LinuxTray*>(self)->report(event->button, TrayClick::released, *event);
    return FALSE;
}

void LinuxTray::report(guint button, TrayClick click, const GdkEventButton& event) {
    if (!pointer_handler_) {
        return;
    }
    const TrayButton which = button == 1   ? TrayButton::left
                             : button == 3 ? TrayButton::right
                                           : TrayButton::middle;
    int scale = 1;
    if (event.window != nullptr) {
        scale = std::max(1, gdk_window_get_scale_factor(event.window));
    }
    pointer_handler_(
        TrayPointerEvent{which, click, ScreenPoint{event.x_root * scale, event.y_root * scale}});
}

} // namespace quillarby::desktop::linux_host
