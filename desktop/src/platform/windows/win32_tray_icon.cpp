/*
 * Shows one icon in the notification area and passes the user's actions on it to a handler. A
 * hidden window receives the shell's callbacks; its procedure finds the object through the
 * window's user data, a reader drops the duplicate notice of a left click, and the remaining
 * messages become events. The same window hears when the taskbar is created anew and adds the icon
 * again from the stored fields. The object must therefore stay at one address from build to
 * destruction, and the window's thread must dispatch messages.
 */
#include "win32_tray_icon.h"

#include "utf16_text.h"
#include "win32_error_text.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <windowsx.h>
// clang-format on

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

namespace quillarby::desktop::windows_host {
namespace {

constexpr wchar_t tray_icon_class_name[] = L"QuillarbyTrayIcon";
// Together with the window, this number identifies the icon to the shell, so adding, changing and
// deleting must use the same one.
constexpr UINT icon_id = 1;

/// An icon of the RGBA picture (a 32-bit colour bitmap with its alpha; the mask is unused), or
/// null when the system cannot make it.
HICON icon_of(const WindowIcon& picture) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = static_cast<LONG>(picture.width);
    header.bV5Height = -static_cast<LONG>(picture.height); // rows top to bottom
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) {
        return nullptr;
    }
    auto* pixels = static_cast<std::uint8_t*>(bits);
    const std::size_t count = std::size_t{picture.width} * picture.height;
    // The first bound protects the bitmap, the second the picture's data: a 2 by 2 picture with
    // only 15 bytes has three pixels copied, since 3 * 4 + 3 is not below 15.
    for (std::size_t i = 0; i < count && i * 4 + 3 < picture.rgba.size(); ++i) {
        // The masks above put blue in the lowest byte, so red and blue change places: RGBA 10, 20,
        // 30, 255 is stored as 30, 20, 10, 255.
        pixels[i * 4 + 0] = picture.rgba[i * 4 + 2];
        pixels[i * 4 + 1] = picture.rgba[i * 4 + 1];
        pixels[i * 4 + 2] = picture.rgba[i * 4 + 0];
        pixels[i * 4 + 3] = picture.rgba[i * 4 + 3];
    }
    HBITMAP mask = CreateBitmap(static_cast<int>(picture.width), static_cast<int>(picture.height),
                                1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect copies both bitmaps, so they are deleted whether or not the icon was
    // made.
    DeleteObject(colour);
    if (mask != nullptr) {
        DeleteObject(mask);
    }
    return icon;
}

} // namespace

// Reads the version 4 callback layout: the position is in `wparam` and the message in the low word
// of `lparam`. Messages with no matching event give nothing.
std::optional<TrayIconEvent> tray_event_of(WPARAM wparam, LPARAM lparam) {
    TrayIconEvent event;
    // The coordinates are signed, as a screen left of the primary one has negative ones: a low
    // word of 0xFF38 is -200.
    event.position = ScreenPoint{static_cast<double>(GET_X_LPARAM(wparam)),
                                 static_cast<double>(GET_Y_LPARAM(wparam))};
    const auto click = [&](TrayMouseButton button, TrayButtonState state) {
        event.kind = TrayIconEventKind::click;
        event.button = button;
        event.state = state;
        return event;
    };
    switch (LOWORD(lparam)) {
    case WM_LBUTTONDOWN:
        return click(TrayMouseButton::left, TrayButtonState::down);
    case WM_LBUTTONUP:
    // Selecting the icon by mouse or keyboard counts as releasing the left button, so a keyboard
    // user reaches the same handler code.
    case NIN_SELECT:
    case NIN_KEYSELECT:
        return click(TrayMouseButton::left, TrayButtonState::up);
    case WM_RBUTTONDOWN:
        return click(TrayMouseButton::right, TrayButtonState::down);
    case WM_RBUTTONUP:
        return click(TrayMouseButton::right, TrayButtonState::up);
    case WM_MBUTTONDOWN:
        return click(TrayMouseButton::middle, TrayButtonState::down);
    case WM_MBUTTONUP:
        return click(TrayMouseButton::middle, TrayButtonState::up);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        event.kind = TrayIconEventKind::double_click;
        event.button = LOWORD(lparam) == WM_LBUTTONDBLCLK   ? TrayMouseButton::left
                       : LOWORD(lparam) == WM_RBUTTONDBLCLK ? TrayMouseButton::right
                                                            : TrayMouseButton::middle;
        return event;
    case WM_MOUSEMOVE:
        event.kind = TrayIconEventKind::move;
        return event;
    case NIN_POPUPOPEN:
        event.kind = TrayIconEventKind::enter;
        return event;
    case NIN_POPUPCLOSE:
        event.kind = TrayIconEventKind::leave;
        return event;
    default:
        return std::nullopt;
    }
}

// Keeps one left click from being reported as two releases. Button down and button up pass
// through, the up sets the flag, and the select notice after it is swallowed. A select notice with
// no button up before it still comes out as a click.
std::optional<TrayIconEvent> TrayCallbackReader::read(WPARAM wparam, LPARAM lparam) {
    switch (LOWORD(lparam)) {
    case WM_LBUTTONUP:
        // The shell follows a left click with its select notice.
        select_follows_ = true;
        break;
    case NIN_SELECT:
        if (std::exchange(select_follows_, false)) {
            return std::nullopt;
        }
        break;
    // These can arrive between the button up and its select notice, so they leave the flag alone.
    case WM_MOUSEMOVE:
    case NIN_POPUPOPEN:
    case NIN_POPUPCLOSE:
        break;
    default:
        // Another action came in between, so a later select notice stands for itself.
        select_follows_ = false;
        break;
    }
    return tray_event_of(wparam, lparam);
}

Win32TrayIcon::~Win32TrayIcon() {
    // The icon is removed while its window still exists, since the shell knows it by that window.
    if (added_) {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window_;
        data.uID = icon_id;
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    if (icon_ != nullptr) {
        DestroyIcon(icon_);
    }
    if (window_ != nullptr) {
        // DestroyWindow sends messages to the window procedure; with the pointer cleared they get
        // default handling and do not reach this object.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

Result<> Win32TrayIcon::build(const TrayIconSettings& settings, EventHandler handler) {
    if (window_ != nullptr) {
        return failure("the tray icon is built already");
    }
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Win32TrayIcon::window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = tray_icon_class_name;
    // The class is not unregistered when an icon goes, so a later icon in the same process finds
    // it there already.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return failure("cannot register the tray icon's window class: " + last_error_text());
    }
    // A top-level window (hidden, with no taskbar entry): the shell's broadcasts reach it.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, tray_icon_class_name, L"", WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) {
        return failure("cannot create the tray icon's window: " + last_error_text());
    }
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    if (taskbar_created_ != 0) {
        // The shell may run with more rights than the program; its broadcast is let through.
        ChangeWindowMessageFilterEx(window_, taskbar_created_, MSGFLT_ALLOW, nullptr);
    }
    handler_ = std::move(handler);
    // Set after the handler, so no callback finds the object without it. Messages sent during the
    // window's creation see a null pointer and get default handling.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (settings.icon) {
        icon_ = icon_of(*settings.icon);
    }
    tooltip_ = wide_from_utf8(settings.tooltip);
    return add();
}

// Serves both the first build and a new taskbar, so it takes everything from the fields and may
// run again at any time after build().
Result<> Win32TrayIcon::add() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = icon_id;
    data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP | (icon_ != nullptr ? NIF_ICON : 0);
    data.uCallbackMessage = callback_message;
    data.hIcon = icon_;
    // The structure starts zeroed and its last element is not written, so a tooltip that is too
    // long is cut but still terminated.
    wcsncpy(data.szTip, tooltip_.c_str(), std::size(data.szTip) - 1);
    if (!Shell_NotifyIconW(NIM_ADD, &data)) {
        // An icon the shell still shows (the broadcast came for another reason) is kept.
        if (!added_ || !Shell_NotifyIconW(NIM_MODIFY, &data)) {
            return failure("cannot add the tray icon: " + last_error_text());
        }
    }
    added_ = true;
    // The version must be set after each add: without it the shell sends callbacks in the older
    // layout, which tray_event_of() does not read.
    data.uVersion = NOTIFYICON_VERSION_4;
    if (!Shell_NotifyIconW(NIM_SETVERSION, &data)) {
        return failure("cannot set the tray icon's version: " + last_error_text());
    }
    return {};
}

void Win32TrayIcon::on_callback(WPARAM wparam, LPARAM lparam) {
    const std::optional<TrayIconEvent> event = reader_.read(wparam, lparam);
    if (!event || !handler_) {
        return;
    }
    // An exception must not leave the window procedure, because its caller is the system.
    try {
        handler_(*event);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillarby: the tray icon's handler failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "quillarby: the tray icon's handler failed\n");
    }
}

LRESULT CALLBACK Win32TrayIcon::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
    auto* self = reinterpret_cast<Win32TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == callback_message) {
        self->on_callback(wparam, lparam);
        return 0;
    }
    // If the message could not be registered its number is 0, which is also WM_NULL; the last test
    // keeps that from adding the icon again.
    if (self != nullptr && message == self->taskbar_created_ && message != 0) {
        // The notification area is new and empty: the icon goes back in.
        if (const Result<> added = self->add(); !added) {
            // No caller can receive the error here, so it is only printed, and the program runs on
            // without the icon.
            std::fprintf(stderr, "quillarby: %s\n", added.error().c_str());
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace quillarby::desktop::windows_host
