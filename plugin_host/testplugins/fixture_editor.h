#pragma once

// What the test plug-ins' editors share: the fixed picture the wine tests check, and the editor's
// windows (a child window inside the host's window, which the editor also paints through
// WM_PRINTCLIENT, and an optional top-level "dialog").

#include <windows.h>

namespace quillarby::testplugins {

inline void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    const RECT rect{left, top, right, bottom};
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

inline constexpr int picture_width = 320;
inline constexpr int picture_height = 240;

// Four quadrants and a black centre square, 320 x 240.
inline void paint_fixed_picture(HDC dc) {
    fill(dc, 0, 0, 160, 120, RGB(200, 30, 30));
    fill(dc, 160, 0, 320, 120, RGB(30, 160, 60));
    fill(dc, 0, 120, 160, 240, RGB(40, 60, 200));
    fill(dc, 160, 120, 320, 240, RGB(230, 230, 230));
    fill(dc, 140, 100, 180, 140, RGB(0, 0, 0));
}

inline void paint_flat_picture(HDC dc) {
    fill(dc, 0, 0, picture_width, picture_height, RGB(90, 90, 90));
}

// A meter bar in the lower half whose place moves with every tick (the animated editors).
inline void paint_meter(HDC dc, unsigned ticks) {
    const int x = 20 + static_cast<int>((ticks * 13) % 260);
    fill(dc, x, 170, x + 12, 230, RGB(255, 200, 0));
}

// The module holding the given address.
inline HINSTANCE module_of(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

inline void register_window_class(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = name;
    RegisterClassW(&window_class);
}

struct EditorWindows {
    HWND parent = nullptr;
    HWND child = nullptr;
    WNDPROC parent_proc = nullptr;
    HWND dialog = nullptr;

    // Makes the child window of the registered class and subclasses the host's window with
    // `parent_subclass` (which chains to parent_proc). True when both worked.
    bool attach(HWND host_window, HINSTANCE instance, const wchar_t* child_class, int width,
                int height, WNDPROC parent_subclass) {
        parent = host_window;
        child = CreateWindowExW(0, child_class, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                parent, nullptr, instance, nullptr);
        parent_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(parent_subclass)));
        return child != nullptr && parent_proc != nullptr;
    }

    void open_dialog(HINSTANCE instance, const wchar_t* window_class) {
        dialog =
            CreateWindowExW(0, window_class, L"Fixture Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                            100, 100, 200, 120, nullptr, nullptr, instance, nullptr);
    }

    // Gives the host's window its own procedure back and destroys the editor's windows.
    void detach() {
        if (parent != nullptr && parent_proc != nullptr) {
            SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(parent_proc));
        }
        if (child != nullptr) {
            DestroyWindow(child);
        }
        if (dialog != nullptr) {
            DestroyWindow(dialog);
        }
        *this = EditorWindows{};
    }
};

} // namespace quillarby::testplugins
