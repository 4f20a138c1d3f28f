#pragma once
// The tray icon on Windows: `Shell_NotifyIconW` with version 4 callbacks, whose messages carry
// the pointer's position. They arrive at a hidden top-level window of the icon's own (never
// shown): unlike a message-only window it also gets the shell's broadcasts, and when the taskbar
// is made again (the shell restarted) the icon is added again.

#include "tray_icon.h"

#include <memory>
#include <string>
#include <windows.h>

namespace quillarby::desktop::windows_host {

/// The event a version-4 callback message stands for (`lparam`'s low word is the notification,
/// `wparam` the pointer's position). Choosing the icon with the keyboard (Enter or Space, or
/// Enter after the pointer chose it) is its left click. Nothing for the context-menu notice and
/// for unknown messages.
std::optional<TrayIconEvent> tray_event_of(WPARAM wparam, LPARAM lparam);

/// `tray_event_of` over the stream of callbacks: a mouse click is followed by the shell's select
/// notice for the same click, which is dropped so the click counts once.
class TrayCallbackReader {
public:
    std::optional<TrayIconEvent> read(WPARAM wparam, LPARAM lparam);

private:
    bool select_follows_ = false;
};

class Win32TrayIcon final : public TrayIcon {
public:
    /// The message of the icon's callbacks.
    static constexpr UINT callback_message = WM_APP + 20;

    Win32TrayIcon() = default;
    ~Win32TrayIcon() override;
    Win32TrayIcon(const Win32TrayIcon&) = delete;
    Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

    /// Call on the UI thread; the error is the system's text.
    Result<> build(const TrayIconSettings& settings, EventHandler handler) override;

    /// The window that receives the callbacks (for tests), or null before `build`.
    HWND window() const noexcept { return window_; }
    /// The shell's message that the taskbar was made (again).
    UINT taskbar_created_message() const noexcept { return taskbar_created_; }

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);
    /// Adds the icon to the notification area and asks for version-4 callbacks.
    Result<> add();
    void on_callback(WPARAM wparam, LPARAM lparam);

    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    std::wstring tooltip_;
    bool added_ = false;
    UINT taskbar_created_ = 0;
    TrayCallbackReader reader_;
    EventHandler handler_;
};

} // namespace quillarby::desktop::windows_host
