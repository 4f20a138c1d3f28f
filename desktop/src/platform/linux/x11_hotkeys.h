#pragma once
// System-wide hot keys on X11: a passive key grab on the root window for each accelerator, also
// with Caps Lock and Num Lock on. Letters, digits and punctuation are grabbed at their position on
// the keyboard (as the pages record them), not where the layout puts their character. A grab
// another client holds is a failure. Presses are reported once while the key is held (auto-repeat
// ignored), then the release.

#include "global_shortcut.h"

#include <gdk/gdk.h>
#include <map>
#include <string>

namespace quillarby::desktop::linux_host {

class X11Hotkeys final : public HotkeyBackend {
public:
    X11Hotkeys();
    ~X11Hotkeys() override;
    X11Hotkeys(const X11Hotkeys&) = delete;
    X11Hotkeys& operator=(const X11Hotkeys&) = delete;

    Result<> register_hotkey(const std::string& accelerator, HotkeyHandler handler) override;
    Result<> unregister_hotkey(const std::string& accelerator) override;

private:
    struct Grab {
        unsigned keycode = 0;
        unsigned modifiers = 0;
        HotkeyHandler handler;
        bool held = false;
    };

    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer self);
    GdkFilterReturn on_event(void* xevent);
    bool grab_is_shared(const std::string& accelerator, const Grab& grab) const;

    GdkDisplay* display_ = nullptr;
    std::map<std::string, Grab> grabs_;
};

} // namespace quillarby::desktop::linux_host
