#pragma once

// The picture the test plug-ins' editors paint; the wine tests' checker knows the same layout.

#include <windows.h>

namespace quillarby_fixture {

inline constexpr int editor_width = 320;
inline constexpr int editor_height = 240;

inline void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    const RECT rect{left, top, right, bottom};
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Four coloured quadrants with a black centre square.
inline void paint_quadrants(HDC dc) {
    fill(dc, 0, 0, 160, 120, RGB(200, 30, 30));
    fill(dc, 160, 0, 320, 120, RGB(30, 160, 60));
    fill(dc, 0, 120, 160, 240, RGB(40, 60, 200));
    fill(dc, 160, 120, 320, 240, RGB(230, 230, 230));
    fill(dc, 140, 100, 180, 140, RGB(0, 0, 0));
}

inline void paint_flat(HDC dc) {
    fill(dc, 0, 0, editor_width, editor_height, RGB(90, 90, 90));
}

// A meter bar in the lower half whose place moves with every tick.
inline void paint_meter(HDC dc, unsigned ticks) {
    const int x = 20 + static_cast<int>((ticks * 13) % 260);
    fill(dc, x, 170, x + 12, 230, RGB(255, 200, 0));
}

// The instance handle of the module that holds `address`.
inline HINSTANCE module_of(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

} // namespace quillarby_fixture
