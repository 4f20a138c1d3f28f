#include "x11_hotkeys.h"

#include "accelerator.h"
#include "physical_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <array>
#include <cstring>
#include <exception>
#include <gdk/gdkx.h>
#include <optional>
#include <string_view>

namespace quillarby::desktop::linux_host {
namespace {

struct NamedKey {
    std::string_view token;
    KeySym keysym;
};

constexpr std::array kNamedKeys = {
    NamedKey{"Space", XK_space},
    NamedKey{"Enter", XK_Return},
    NamedKey{"Tab", XK_Tab},
    NamedKey{"Escape", XK_Escape},
    NamedKey{"Backspace", XK_BackSpace},
    NamedKey{"Delete", XK_Delete},
    NamedKey{"Insert", XK_Insert},
    NamedKey{"Home", XK_Home},
    NamedKey{"End", XK_End},
    NamedKey{"PageUp", XK_Prior},
    NamedKey{"PageDown", XK_Next},
    NamedKey{"ArrowUp", XK_Up},
    NamedKey{"ArrowDown", XK_Down},
    NamedKey{"ArrowLeft", XK_Left},
    NamedKey{"ArrowRight", XK_Right},
    NamedKey{"Minus", XK_minus},
    NamedKey{"Equal", XK_equal},
    NamedKey{"BracketLeft", XK_bracketleft},
    NamedKey{"BracketRight", XK_bracketright},
    NamedKey{"Backslash", XK_backslash},
    NamedKey{"Semicolon", XK_semicolon},
    NamedKey{"Quote", XK_apostrophe},
    NamedKey{"Backquote", XK_grave},
    NamedKey{"Comma", XK_comma},
    NamedKey{"Period", XK_period},
    NamedKey{"Slash", XK_slash},
    NamedKey{"PrintScreen", XK_Print},
    NamedKey{"Pause", XK_Pause},
};

// The keysym of a key token: "KeyA".."KeyZ", "Digit0".."Digit9", "Numpad0".."Numpad9",
// "F1".."F24" and the named keys above. For the keys a layout moves, the keysym a US layout gives
// there: used only when the keyboard's positions cannot be read.
std::optional<KeySym> keysym_of(std::string_view token) {
    if (token.size() == 4 && token.starts_with("Key") && token[3] >= 'A' && token[3] <= 'Z') {
        return XK_a + (token[3] - 'A');
    }
    if (token.size() == 6 && token.starts_with("Digit") && token[5] >= '0' && token[5] <= '9') {
        return XK_0 + (token[5] - '0');
    }
    if (token.size() == 7 && token.starts_with("Numpad") && token[6] >= '0' && token[6] <= '9') {
        return XK_KP_0 + (token[6] - '0');
    }
    if (token.size() >= 2 && token.size() <= 3 && token[0] == 'F') {
        int number = 0;
        for (const char digit : token.substr(1)) {
            if (digit < '0' || digit > '9') {
                return std::nullopt;
            }
            number = number * 10 + (digit - '0');
        }
        if (number >= 1 && number <= 24 && token[1] != '0') {
            return XK_F1 + (number - 1);
        }
        return std::nullopt;
    }
    for (const auto& named : kNamedKeys) {
        if (named.token == token) {
            return named.keysym;
        }
    }
    return std::nullopt;
}

// The key code at a position the X keyboard extension names ("AC01"), through the names and
// aliases of the keyboard's key codes; 0 when the keyboard has no key there.
KeyCode keycode_at_position(Display* display, std::string_view position) {
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr) {
        return 0;
    }
    if (XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, keyboard) != Success) {
        XkbFreeKeyboard(keyboard, 0, True);
        return 0;
    }
    const auto named = [&](const char* name) {
        return std::string_view(name, strnlen(name, XkbKeyNameLength)) == position;
    };
    KeyCode found = 0;
    if (keyboard->names != nullptr && keyboard->names->keys != nullptr) {
        std::string_view real = position;
        for (int alias = 0; alias < keyboard->names->num_key_aliases; ++alias) {
            const XkbKeyAliasRec& entry = keyboard->names->key_aliases[alias];
            if (named(entry.alias)) {
                real = std::string_view(entry.real, strnlen(entry.real, XkbKeyNameLength));
            }
        }
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && found == 0;
             ++code) {
            const char* name = keyboard->names->keys[code].name;
            if (std::string_view(name, strnlen(name, XkbKeyNameLength)) == real) {
                found = static_cast<KeyCode>(code);
            }
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

// The key code of a key token: for a key that layouts move, the code of its position, so the hot
// key stays on the key the page recorded whatever the layout prints there.
KeyCode keycode_of(Display* display, std::string_view token, KeySym keysym) {
    if (const auto position = layout_key_position(token)) {
        if (const KeyCode code = keycode_at_position(display, position->xkb_name); code != 0) {
            return code;
        }
    }
    return XKeysymToKeycode(display, keysym);
}

unsigned modifier_mask(const AcceleratorChord& chord) {
    return (chord.control ? ControlMask : 0U) | (chord.shift ? ShiftMask : 0U) |
           (chord.alt ? Mod1Mask : 0U) | (chord.super ? Mod4Mask : 0U);
}

constexpr unsigned kChordModifiers = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;

// The modifier bit that Num Lock sets on this display (Mod2 on most).
unsigned num_lock_mask(Display* display) {
    const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = Mod2Mask;
    if (map != nullptr && num_lock != 0) {
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[modifier * map->max_keypermod + k] == num_lock) {
                    mask = 1U << modifier;
                }
            }
        }
    }
    if (map != nullptr) {
        XFreeModifiermap(map);
    }
    return mask;
}

// Grabs (or releases) the chord with every combination of Caps Lock and Num Lock; answers the X
// error of the grab, 0 when it succeeded.
int change_grab(GdkDisplay* display, unsigned keycode, unsigned modifiers, bool grab) {
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const Window root = DefaultRootWindow(xdisplay);
    const unsigned num_lock = num_lock_mask(xdisplay);
    const std::array<unsigned, 4> variants = {0U, LockMask, num_lock, LockMask | num_lock};
    gdk_x11_display_error_trap_push(display);
    for (const unsigned variant : variants) {
        if (grab) {
            XGrabKey(xdisplay, static_cast<int>(keycode), modifiers | variant, root, False,
                     GrabModeAsync, GrabModeAsync);
        } else {
            XUngrabKey(xdisplay, static_cast<int>(keycode), modifiers | variant, root);
        }
    }
    return gdk_x11_display_error_trap_pop(display);
}

// Without detectable auto-repeat a held key repeats as a release followed at once by a press of
// the same key with the same time stamp.
bool is_auto_repeat(const XKeyEvent& release) {
    if (XEventsQueued(release.display, QueuedAfterReading) == 0) {
        return false;
    }
    XEvent next;
    XPeekEvent(release.display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode &&
           next.xkey.time == release.time;
}

} // namespace

X11Hotkeys::X11Hotkeys() : display_(gdk_display_get_default()) {
    if (display_ != nullptr && GDK_IS_X11_DISPLAY(display_)) {
        // Held keys then repeat as presses only, which `on_event` drops while the key is down.
        XkbSetDetectableAutoRepeat(GDK_DISPLAY_XDISPLAY(display_), True, nullptr);
        gdk_window_add_filter(nullptr, &X11Hotkeys::filter, this);
    } else {
        display_ = nullptr;
    }
}

X11Hotkeys::~X11Hotkeys() {
    if (display_ == nullptr) {
        return;
    }
    gdk_window_remove_filter(nullptr, &X11Hotkeys::filter, this);
    for (const auto& [accelerator, grab] : grabs_) {
        (void)change_grab(display_, grab.keycode, grab.modifiers, false);
    }
}

Result<> X11Hotkeys::register_hotkey(const std::string& accelerator, HotkeyHandler handler) {
    if (display_ == nullptr) {
        return failure("system-wide shortcuts need an X11 display");
    }
    auto chord = parse_accelerator(accelerator);
    if (!chord) {
        return failure(chord.error());
    }
    const auto keysym = keysym_of(chord->key);
    if (!keysym) {
        return failure("unknown key \"" + chord->key + "\"");
    }
    const KeyCode keycode = keycode_of(GDK_DISPLAY_XDISPLAY(display_), chord->key, *keysym);
    if (keycode == 0) {
        return failure("no key of this keyboard gives \"" + chord->key + "\"");
    }
    if (grabs_.contains(accelerator)) {
        return failure("\"" + accelerator + "\" is already registered");
    }
    Grab grab{keycode, modifier_mask(*chord), std::move(handler), false};
    if (!grab_is_shared(accelerator, grab) &&
        change_grab(display_, grab.keycode, grab.modifiers, true) != 0) {
        // Release whichever variants were granted before the refusal.
        (void)change_grab(display_, grab.keycode, grab.modifiers, false);
        return failure("\"" + accelerator + "\" is already taken by another program");
    }
    grabs_.emplace(accelerator, std::move(grab));
    return {};
}

Result<> X11Hotkeys::unregister_hotkey(const std::string& accelerator) {
    const auto found = grabs_.find(accelerator);
    if (found == grabs_.end()) {
        return failure("\"" + accelerator + "\" is not registered");
    }
    const Grab grab = std::move(found->second);
    grabs_.erase(found);
    // Another accelerator for the same keys ("Control+KeyR" and "CommandOrControl+KeyR") keeps
    // the grab.
    if (!grab_is_shared(accelerator, grab) &&
        change_grab(display_, grab.keycode, grab.modifiers, false) != 0) {
        return failure("the X server refused to release \"" + accelerator + "\"");
    }
    return {};
}

bool X11Hotkeys::grab_is_shared(const std::string& accelerator, const Grab& grab) const {
    for (const auto& [other, held] : grabs_) {
        if (other != accelerator && held.keycode == grab.keycode &&
            held.modifiers == grab.modifiers) {
            return true;
        }
    }
    return false;
}

GdkFilterReturn X11Hotkeys::filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    // No exception may leave this callback into GDK.
    try {
        return static_cast<X11Hotkeys*>(self)->on_event(xevent);
    } catch (const std::exception&) {
        return GDK_FILTER_CONTINUE;
    }
}

GdkFilterReturn X11Hotkeys::on_event(void* xevent) {
    const auto* event = static_cast<const XEvent*>(xevent);
    if (event->type != KeyPress && event->type != KeyRelease) {
        return GDK_FILTER_CONTINUE;
    }
    const XKeyEvent& key = event->xkey;
    if (key.window != DefaultRootWindow(key.display)) {
        return GDK_FILTER_CONTINUE;
    }
    const unsigned modifiers = key.state & kChordModifiers;
    for (auto& [accelerator, grab] : grabs_) {
        if (grab.keycode != key.keycode) {
            continue;
        }
        if (event->type == KeyPress && grab.modifiers == modifiers) {
            if (!grab.held) {
                grab.held = true;
                const HotkeyHandler handler = grab.handler;
                handler(HotkeyEventKind::Press);
            }
            return GDK_FILTER_REMOVE;
        }
        if (event->type == KeyRelease && grab.held) {
            if (is_auto_repeat(key)) {
                return GDK_FILTER_REMOVE;
            }
            // The release may come with the modifiers already let go.
            grab.held = false;
            const HotkeyHandler handler = grab.handler;
            handler(HotkeyEventKind::Release);
            return GDK_FILTER_REMOVE;
        }
    }
    return GDK_FILTER_CONTINUE;
}

} // namespace quillarby::desktop::linux_host
