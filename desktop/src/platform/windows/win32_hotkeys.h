#pragma once
// System-wide hot keys on Windows: `RegisterHotKey` on the UI thread, delivered to a
// message-only window of their own, without auto-repeat (a held key presses once). A hot key is
// the system's pair of modifiers and virtual key, whatever its spelling: two spellings of one
// key ("Control+Shift+KeyR", "CommandOrControl+Shift+KeyR") share one system registration, which
// ends with the last of them.

#include "global_shortcut.h"
#include "virtual_key_table.h"

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::windows_host {

class Win32Hotkeys final : public HotkeyBackend {
public:
    /// Call on the UI thread; answers the system's error text when the window cannot be made.
    /// `layout` gives the keys at the positions of letters, digits and punctuation (tests pass one
    /// of their own).
    static Result<std::unique_ptr<Win32Hotkeys>>
    create(ScanCodeLayout layout = current_layout_virtual_key);
    ~Win32Hotkeys() override;
    Win32Hotkeys(const Win32Hotkeys&) = delete;
    Win32Hotkeys& operator=(const Win32Hotkeys&) = delete;

    Result<> register_hotkey(const std::string& accelerator, HotkeyHandler handler) override;
    Result<> unregister_hotkey(const std::string& accelerator) override;

    /// The window that receives the hot keys' messages (for tests).
    HWND window() const noexcept { return window_; }

private:
    /// The system's name of a hot key.
    struct Key {
        UINT modifiers = 0;
        UINT virtual_key = 0;
        auto operator<=>(const Key&) const = default;
    };
    /// One spelling that registered the key, with its handler.
    struct Holder {
        std::string accelerator;
        HotkeyHandler handler;
    };
    struct Registration {
        int id = 0;
        /// In registration order; the latest holder's handler answers the presses.
        std::vector<Holder> holders;
    };
    Result<Key> key_of(const std::string& accelerator) const;
    Win32Hotkeys(HWND window, ScanCodeLayout layout) noexcept
        : window_(window), layout_(std::move(layout)) {}
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);
    void on_hotkey(int id) noexcept;

    HWND window_;
    ScanCodeLayout layout_;
    std::map<Key, Registration> registrations_;
    int next_id_ = 1;
};

} // namespace quillarby::desktop::windows_host
