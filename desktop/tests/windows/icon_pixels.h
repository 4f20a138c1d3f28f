#pragma once
// The pixels of an icon as RGBA rows from the top, to compare with the default window icon.

#include <cstdint>
#include <vector>
#include <windows.h>

namespace quillarby::desktop::windows_host::testing {

/// Empty when the icon is not `side` × `side` or its colour bitmap cannot be read.
inline std::vector<std::uint8_t> icon_rgba(HICON icon, int side) {
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return {};
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = side;
    header.bmiHeader.biHeight = -side; // rows from the top
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    BITMAP bitmap{};
    HDC screen = GetDC(nullptr);
    const bool read =
        info.hbmColor != nullptr &&
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) == sizeof bitmap &&
        bitmap.bmWidth == side && bitmap.bmHeight == side &&
        GetDIBits(screen, info.hbmColor, 0, side, pixels.data(), &header, DIB_RGB_COLORS) == side;
    ReleaseDC(nullptr, screen);
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    if (info.hbmMask != nullptr) {
        DeleteObject(info.hbmMask);
    }
    if (!read) {
        return {};
    }
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        std::swap(pixels[i], pixels[i + 2]); // BGRA to RGBA
    }
    return pixels;
}

} // namespace quillarby::desktop::windows_host::testing
