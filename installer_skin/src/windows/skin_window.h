#pragma once
// The window procedure and painter of the skinned main window and of every page's dialog.

#include <windows.h>
// windows.h first
#include "geometry.h"
#include "nsis_plugin.h"

#include <cstdint>
#include <gdiplus.h>
#include <objidl.h>
#include <string_view>

namespace quillarby::skin {

inline constexpr UINT WM_SKIN_RELAYOUT = WM_APP + kSkinRelayoutOffset;

LRESULT CALLBACK skin_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                  UINT_PTR subclass_id, DWORD_PTR reference);
void paint_skin_window(HWND window);

// Draws a text in world units; picks the face from the text and the Traditional twin while the
// Traditional flag is set.
void draw_ui_text(Gdiplus::Graphics& graphics, std::u16string_view text, float x, float y, float w,
                  float h, float size, std::uint32_t colour, bool centred, bool mono);

// The installer's plug-in callback: frees everything once its GUI has ended.
UINT_PTR on_skin_unload(NSPIM message);

} // namespace quillarby::skin
