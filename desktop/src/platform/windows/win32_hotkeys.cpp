/*
 * Registers system-wide hot keys against a message-only window and passes each press to a handler.
 * An accelerator is parsed and mapped through the layout to a modifiers and virtual key pair,
 * which indexes `registrations_`; each entry has one system id and the spellings that share it.
 * WM_HOTKEY carries that id back through the window procedure to the newest holder's handler.
 * RegisterHotKey ties keys to the window's thread, so create, register, unregister and destroy on
 * that thread.
 */
#include "win32_hotkeys.h"

#include "accelerator.h"
#include "virtual_key_table.h"
#include "win32_error_text.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace quillarby::desktop::windows_host {
namespace {

constexpr wchar_t hotkeys_class_name[] = L"QuillarbyHotkeys";

// MOD_NOREPEAT is part of each key, so pairs compare equal whenever the real modifiers and the
// virtual key do. Control+Shift gives 0x4000 | 0x2 | 0x4 = 0x4006.
UINT modifiers_of(const AcceleratorChord& chord) {
    return MOD_NOREPEAT | (chord.control ? MOD_CONTROL : 0U) | (chord.alt ? MOD_ALT : 0U) |
           (chord.shift ? MOD_SHIFT : 0U) | (chord.super ? MOD_WIN : 0U);
}

} // namespace

Result<std::unique_ptr<Win32Hotkeys>> Win32Hotkeys::create(ScanCodeLayout layout) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Win32Hotkeys::window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = hotkeys_class_name;
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return failure("cannot register the hot keys' window class: " + last_error_text());
    }
    HWND window = CreateWindowExW(0, hotkeys_class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return failure("cannot create the hot keys' window: " + last_error_text());
    }
    std::unique_ptr<Win32Hotkeys> hotkeys(new Win32Hotkeys(window, std::move(layout)));
    // Set after the window exists, so messages sent during its creation find null and get default
    // handling. The object is neither copied nor moved, so the pointer holds until the destructor
    // clears it.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hotkeys.get()));
    return hotkeys;
}

Win32Hotkeys::~Win32Hotkeys() {
    for (const auto& [key, registration] : registrations_) {
        UnregisterHotKey(window_, registration.id);
    }
    // DestroyWindow sends messages to the procedure before it returns; with the pointer cleared,
    // they cannot reach an object that is being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

Result<Win32Hotkeys::Key> Win32Hotkeys::key_of(const std::string& accelerator) const {
    auto chord = parse_accelerator(accelerator);
    if (!chord) {
        return failure(chord.error());
    }
    // The result depends on the layout at the time of the call, so one accelerator may give
    // different keys before and after a layout change.
    const std::optional<std::uint32_t> virtual_key = virtual_key_of(chord->key, layout_);
    if (!virtual_key) {
        return failure("unknown key \"" + chord->key + "\"");
    }
    return Key{modifiers_of(*chord), *virtual_key};
}

Result<> Win32Hotkeys::register_hotkey(const std::string& accelerator, HotkeyHandler handler) {
    const Result<Key> key = key_of(accelerator);
    if (!key) {
        return failure(key.error());
    }
    if (const auto held = registrations_.find(*key); held != registrations_.end()) {
        // Another spelling of a key we hold: it takes over the presses, and the system's
        // registration stays until every spelling is gone.
        held->second.holders.push_back(Holder{accelerator, std::move(handler)});
        return {};
    }
    // The number is used up even if registration fails, so an id is not given out twice.
    const int id = next_id_++;
    // This fails when the combination is already taken, for instance by another program; nothing
    // has been stored by then.
    if (!RegisterHotKey(window_, id, key->modifiers, key->virtual_key)) {
        return failure("\"" + accelerator + "\" cannot be registered: " + last_error_text());
    }
    Registration registration{id, {}};
    registration.holders.push_back(Holder{accelerator, std::move(handler)});
    registrations_.emplace(*key, std::move(registration));
    return {};
}

Result<> Win32Hotkeys::unregister_hotkey(const std::string& accelerator) {
    // This spelling's registration, even when the layout changed since (its key code then
    // differs); else the one of another spelling of the same key.
    auto found = std::find_if(registrations_.begin(), registrations_.end(), [&](const auto& held) {
        return std::any_of(held.second.holders.begin(), held.second.holders.end(),
                           [&](const Holder& holder) { return holder.accelerator == accelerator; });
    });
    if (found == registrations_.end()) {
        // An accelerator that does not parse ends up in the same "is not registered" answer as an
        // unknown one.
        const Result<Key> key = key_of(accelerator);
        found = key ? registrations_.find(*key) : registrations_.end();
    }
    if (found == registrations_.end()) {
        return failure("\"" + accelerator + "\" is not registered");
    }
    std::vector<Holder>& holders = found->second.holders;
    // This spelling's holder; for another spelling of the key, the oldest one.
    auto holder = std::find_if(holders.begin(), holders.end(), [&](const Holder& candidate) {
        return candidate.accelerator == accelerator;
    });
    if (holder == holders.end()) {
        holder = holders.begin();
    }
    // Other holders still need the system's registration. If the newest one goes, the one before
    // it answers the presses again.
    if (holders.size() > 1) {
        holders.erase(holder);
        return {};
    }
    if (!UnregisterHotKey(window_, found->second.id)) {
        // The system still delivers the key to us: it stays registered, and the caller learns
        // why it could not be let go.
        return failure("\"" + accelerator + "\" cannot be unregistered: " + last_error_text());
    }
    registrations_.erase(found);
    return {};
}

// Looks the id up by walking the map, which is ordered by key. Exceptions stop here because the
// caller is a window procedure, and they must not pass through the system's code.
void Win32Hotkeys::on_hotkey(int id) noexcept {
    for (const auto& [key, registration] : registrations_) {
        if (registration.id == id && !registration.holders.empty()) {
            try {
                // Windows reports presses only.
                registration.holders.back().handler(HotkeyEventKind::Press);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "quillarby: the hot key's handler failed: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "quillarby: the hot key's handler failed\n");
            }
            return;
        }
    }
}

LRESULT CALLBACK Win32Hotkeys::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
    auto* self = reinterpret_cast<Win32Hotkeys*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // For WM_HOTKEY, wparam is the id that was given to RegisterHotKey.
    if (self != nullptr && message == WM_HOTKEY) {
        self->on_hotkey(static_cast<int>(wparam));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace quillarby::desktop::windows_host
