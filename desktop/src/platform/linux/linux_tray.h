#pragma once
// The tray on Linux: a GTK status icon (it reports where it was clicked, in screen pixels) and the
// `tray-menu` window. The tray menu's own behaviour (readiness, height, placement, opening and
// closing) belongs to the tray menu in the core; until it is there, the page's height and
// readiness are dropped and clicks go to `set_pointer_handler`.

#include "host_seams.h"
#include "window_set.h"

#include <functional>

namespace quillarby::desktop::linux_host {

enum class TrayButton { left, right, middle };
enum class TrayClick { released, double_click };

struct TrayPointerEvent {
    TrayButton button;
    TrayClick click;
    /// Physical screen pixels.
    ScreenPoint position;
};

class LinuxTray final : public TrayMenuService {
public:
    using PointerHandler = std::function<void(const TrayPointerEvent&)>;

    /// `icon` is the default window icon (RGBA rows, kept by the caller for the process).
    LinuxTray(WindowSet& windows, WindowIcon icon);
    ~LinuxTray() override;

    void set_pointer_handler(PointerHandler handler) { pointer_handler_ = std::move(handler); }
    Result<> build_tray_icon() override;
    void ensure_tray_menu_window() override;
    void set_menu_height(double) override {}
    std::optional<ScreenPoint> mark_page_ready() override { return std::nullopt; }
    void open_tray_menu(ScreenPoint) override {}
    void menu_focus_lost() override {}

private:
    static gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer self);
    static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer self);
    void report(guint button, TrayClick click, const GdkEventButton& event);

    WindowSet& windows_;
    WindowIcon icon_;
    GtkStatusIcon* status_icon_ = nullptr;
    PointerHandler pointer_handler_;
};

} // namespace quillarby::desktop::linux_host
