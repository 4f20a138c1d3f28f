/*
 * Copies what a window draws in its client area into a pixel buffer. A memory device context and a
 * bitmap with directly readable memory are set up, the window prints into them, and the bytes are
 * copied out before the bitmap is freed. Cleanup runs in reverse: old bitmap reselected, new
 * bitmap deleted, context deleted.
 */
#include "frame_grab.h"

#include "failure.h"
#include "scoped_handle.h"

#include <cstring>

namespace quillarby::plugin_host {
namespace {

using MemoryDc = ScopedHandle<HDC, DeleteDC>;
using GdiObject = ScopedHandle<HGDIOBJ, DeleteObject>;

// Puts the previous bitmap back into the device context before the bitmap is deleted.
class BitmapSelection {
public:
    BitmapSelection(HDC dc, HGDIOBJ bitmap) : dc_(dc), previous_(SelectObject(dc, bitmap)) {}
    // GDI cannot delete a bitmap properly while it is selected into a context.
    ~BitmapSelection() { SelectObject(dc_, previous_); }
    BitmapSelection(const BitmapSelection&) = delete;
    BitmapSelection& operator=(const BitmapSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace

CapturedFrame grab_frame(HWND window) {
    // Left and top of a client rectangle are 0, so right and bottom are the width and height.
    RECT client{};
    GetClientRect(window, &client);
    const std::int32_t width = client.right;
    const std::int32_t height = client.bottom;
    require_or_fail(within_picture_limits(width, height), "invalid_dimensions");

    MemoryDc dc(CreateCompatibleDC(nullptr), nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    GdiObject bitmap(
        dc.valid() ? CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr,
        nullptr);
    require_or_fail(dc.valid() && bitmap.valid() && bits != nullptr, "capture_unavailable");

    // Four bytes per pixel leave no row padding: 400 x 300 needs 480000 bytes.
    const std::size_t byte_count = std::size_t(width) * std::size_t(height) * 4;
    CapturedFrame frame{width, height, {}};
    {
        BitmapSelection selection(dc.get(), bitmap.get());
        std::memset(bits, 0, byte_count);
        const BOOL printed = PrintWindow(window, dc.get(), PW_CLIENTONLY | PW_RENDERFULLCONTENT);
        // GDI may batch drawing, so it must be finished before the memory is read directly.
        GdiFlush();
        if (printed) {
            const auto* first = static_cast<const std::uint8_t*>(bits);
            frame.pixels.assign(first, first + byte_count);
        }
    }
    return frame;
}

} // namespace quillarby::plugin_host
