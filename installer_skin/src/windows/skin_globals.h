#pragma once
// The skin's one process-wide record and the helpers every part of the DLL shares.

#include <windows.h>
// windows.h first
#include "language.h"
#include "nsis_plugin.h"
#include "string_stack.h"

#include <gdiplus.h>
#include <memory>
#include <objidl.h>
#include <string>
#include <vector>

namespace quillarby::skin {

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;

struct ComReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
using UniqueStream = std::unique_ptr<IStream, ComReleaser>;

struct SkinGlobals {
    HINSTANCE module = nullptr;
    int string_size = 0;
    stack_t** stacktop = nullptr;
    extra_parameters* extra = nullptr;
    HWND main_window = nullptr;
    HWND inner_dialog = nullptr;
    int page_index = 0;
    LanguageState language;
    int chinese_function = 0;
    int english_function = 0;
    std::wstring version_label;
    float scale = 1.0f;
    std::vector<UniqueFont> fonts;
    std::unique_ptr<Gdiplus::GraphicsPath> mark_path;
    Gdiplus::Status mark_path_status = Gdiplus::Ok;
    UniqueStream picture_stream;
    std::unique_ptr<Gdiplus::Bitmap> picture;
    Gdiplus::Status picture_status = Gdiplus::GenericError;
    UniqueBrush dark_brush;
    ULONG_PTR gdiplus_token = 0;
};

SkinGlobals& skin();

// scale_px with the scale of SkinGlobals.
int px(int v);
void move_window_scaled(HWND window, int x, int y, int w, int h);
// A new GDI font of the UI face (or Consolas), kept in the font list until unload.
HFONT create_ui_font(int size, bool mono);
void set_font(HWND window, HFONT font);

// The installer's string stack as the exports see it.
std::wstring pop_string();
int pop_int();
HWND pop_window();
void push_string(const std::wstring& text);

// Conversions between the portable core's UTF-16 and Windows wide strings (both 16 bits).
std::wstring to_wide(std::u16string_view text);
std::u16string to_u16(std::wstring_view text);

// ARGB and RGB helpers.
inline Gdiplus::Color argb(std::uint32_t value) {
    return Gdiplus::Color(static_cast<Gdiplus::ARGB>(value));
}

} // namespace quillarby::skin
