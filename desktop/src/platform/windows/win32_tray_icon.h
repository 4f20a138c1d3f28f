#pragma once
// The tray icon on Windows: `Shell_NotifyIconW` with version 4 callbacks, whose messages carry
// the pointer's position; they arrive at a message-only window of the icon's own.

#include "tray_icon.h"

#include <memory>
#include <windows.h>

namespace quillarby::desktop::windows_host {

/// The event a version-4 callback message stands for (`lparam`'s low word is the mouse message,
/// `wparam` the pointer's position); nothing for the messages that repeat a click (the context
/// menu and select notices) and for unknown ones.
std::optional<TrayIconEvent> tray_event_of(WPARAM wparam, LPARAM lparam);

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

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    bool added_ = false;
    EventHandler handler_;
};

} // namespace quillarby::desktop::windows_host
