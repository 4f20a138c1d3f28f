/*
 * Keeps the skin's shared state behind one accessor and builds the scaling, font and string stack
 * helpers on it. The stack helpers wrap the installer's stack pointer afresh on each call, so
 * stacktop and string_size must be in the record before a pop or push.
 */
#include "skin_globals.h"

#include "scaling.h"
#include "ui_texts.h"

namespace quillarby::skin {
namespace {

// Stack nodes live in the installer's GlobalAlloc heap.
class GlobalNodeMemory : public NodeMemory {
public:
    // GPTR gives fixed, zero-filled memory, so the result is a usable pointer that GlobalFree also
    // accepts.
    void* allocate(std::size_t bytes) override { return GlobalAlloc(GPTR, bytes); }
    void release(void* block) override { GlobalFree(block); }
};

StringStack installer_stack() {
    static GlobalNodeMemory memory;
    SkinGlobals& g = skin();
    return StringStack(g.stacktop, g.string_size, memory);
}

} // namespace

SkinGlobals& skin() {
    static SkinGlobals globals;
    return globals;
}

int px(int v) {
    return scale_px(v, skin().scale);
}

void move_window_scaled(HWND window, int x, int y, int w, int h) {
    MoveWindow(window, px(x), px(y), px(w), px(h), TRUE);
}

HFONT create_ui_font(int size, bool mono) {
    SkinGlobals& g = skin();
    const std::wstring face = to_wide(family_for_font(mono, g.language.chinese));
    HFONT font = CreateFontW(-px(size), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    // The list owns the font. WM_SETFONT doesn't pass ownership to a control, so callers must not
    // delete the handle.
    g.fonts.emplace_back(font);
    return font;
}

void set_font(HWND window, HFONT font) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

std::wstring pop_string() {
    return to_wide(installer_stack().pop_string());
}

int pop_int() {
    return installer_stack().pop_int();
}

HWND pop_window() {
    // Window handles have 32 significant bits even in 64-bit processes, so sign-extending the
    // popped number restores the handle.
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(pop_int()));
}

void push_string(const std::wstring& text) {
    installer_stack().push_string(to_u16(text));
}

std::wstring to_wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

std::u16string to_u16(std::wstring_view text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace quillarby::skin
