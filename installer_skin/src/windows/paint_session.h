/*
 * Ties the paint device context to a scope, so that a painter which returns early still ends the
 * paint and leaves the window's update region validated.
 */
#pragma once
// One WM_PAINT: BeginPaint on construction, EndPaint on destruction, with the client size.

#include <windows.h>

namespace quillarby::skin {

class PaintSession {
public:
    explicit PaintSession(HWND window) : window_(window) {
        dc_ = BeginPaint(window, &paint_);
        RECT client{};
        GetClientRect(window, &client);
        width_ = client.right - client.left;
        height_ = client.bottom - client.top;
    }
    ~PaintSession() { EndPaint(window_, &paint_); }
    // A copy would call EndPaint a second time for the same PAINTSTRUCT.
    PaintSession(const PaintSession&) = delete;
    PaintSession& operator=(const PaintSession&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace quillarby::skin
