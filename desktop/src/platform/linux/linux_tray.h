#pragma once
// The tray icon on Linux: a GTK status icon in the desktop's XEmbed system tray. It reports where
// it was clicked in screen pixels, which the tray menu's placement needs (an app indicator does
// not). Presses, releases and double clicks of the three buttons reach the core's handler.

#include "tray_icon.h"

#include <gtk/gtk.h>

namespace quillarby::desktop::linux_host {

class LinuxTrayIcon final : public TrayIcon {
public:
    LinuxTrayIcon() = default;
    ~LinuxTrayIcon() override;
    LinuxTrayIcon(const LinuxTrayIcon&) = delete;
    LinuxTrayIcon& operator=(const LinuxTrayIcon&) = delete;

    Result<> build(const TrayIconSettings& settings, EventHandler handler) override;

private:
    static gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self);
    static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self);
    static gboolean on_size_changed(GtkStatusIcon* icon, gint size, gpointer self);
    void report(const GdkEventButton& event, TrayIconEventKind kind, TrayButtonState state);

    GtkStatusIcon* status_icon_ = nullptr;
    EventHandler handler_;
};

} // namespace quillarby::desktop::linux_host
