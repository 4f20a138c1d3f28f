/*
 * Paints push buttons, check boxes and radio buttons in place of the stock look, while the stock
 * procedure keeps handling input and state. The subclass procedures answer WM_PAINT themselves and
 * pass other messages on, then invalidate the control after those that can change its look.
 * Painting keeps no state of its own: text, focus, enabled and checked state are asked of the
 * window each time, and scale and language come from SkinGlobals. Shapes and most colours are
 * worked out by the geometry and colour helpers.
 */
#include "button_skin.h"

#include "colours.h"
#include "paint_session.h"
#include "skin_globals.h"
#include "ui_texts.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <objidl.h>
#include <string>

namespace quillarby::skin {
namespace {

Gdiplus::RectF to_gdiplus(const RectF& r) {
    return Gdiplus::RectF(r.x, r.y, r.w, r.h);
}

std::wstring window_text(HWND window, int max_chars) {
    std::wstring text(static_cast<std::size_t>(max_chars) + 1, L'\0');
    // The size passed includes the terminator, hence the extra character; longer text is cut. A
    // failure returns 0 and gives an empty string.
    const int length = GetWindowTextW(window, text.data(), max_chars + 1);
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

// Text of a skinned control in the UI face, `size` logical pixels high.
void draw_control_text(Gdiplus::Graphics& graphics, const std::wstring& text, float size,
                       const Gdiplus::RectF& box, bool centred, std::uint32_t colour) {
    // Chosen by the language at paint time, so a language switch shows at the next repaint without
    // a new font for the control.
    const std::wstring face = to_wide(family_for_control(skin().language.chinese));
    Gdiplus::FontFamily family(face.c_str());
    // UnitPixel with the scale multiplied in gives a height in device pixels, independent of the
    // DPI of the Graphics.
    Gdiplus::Font font(&family, size * skin().scale, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(centred ? Gdiplus::StringAlignmentCenter : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // A button's text marks its access key with "&", as the stock button reads it.
    format.SetHotkeyPrefix(Gdiplus::HotkeyPrefixHide);
    Gdiplus::SolidBrush brush(argb(colour));
    graphics.DrawString(text.c_str(), -1, &font, box, &format, &brush);
}

// Straight onto the paint DC: anti-aliased, background cleared to the window colour.
void prepare(Gdiplus::Graphics& graphics, int width, int height) {
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    // ClearType blends its edges with what is already there, so the area must be opaque before any
    // text is drawn. The fill also wipes the previous state, which matters because the procedures
    // below invalidate without erasing.
    Gdiplus::SolidBrush background(argb(colours::kBackground));
    graphics.FillRectangle(&background, 0, 0, width, height);
}

void paint_push_button(HWND window, ButtonKind kind) {
    const PaintSession paint(window);
    const int width = paint.width();
    const int height = paint.height();
    const float scale = skin().scale;
    const int id = GetDlgCtrlID(window);
    {
        // The block makes the Graphics end before the paint session whose DC it draws on.
        Gdiplus::Graphics graphics(paint.dc());
        prepare(graphics, width, height);

        const PillArcs arcs = pill_arcs(width, height);
        Gdiplus::GraphicsPath pill;
        // GDI+ angles run clockwise from the right, so this arc goes from the bottom over the left
        // to the top. The next starts at the top, GDI+ joins the two with the upper edge, and
        // closing the figure adds the lower one.
        pill.AddArc(to_gdiplus(arcs.left), 90.0f, 180.0f);
        pill.AddArc(to_gdiplus(arcs.right), 270.0f, 180.0f);
        pill.CloseFigure();

        const ButtonColours look =
            button_colours(kind, IsWindowEnabled(window) != FALSE, id, skin().language.chinese);
        // Fill and outline are both optional, so a look may have either, both or neither; the text
        // colour is always used.
        if (look.fill) {
            Gdiplus::SolidBrush fill(argb(*look.fill));
            graphics.FillPath(&fill, &pill);
        }
        if (look.outline) {
            Gdiplus::Pen outline(argb(*look.outline), 1.0f);
            graphics.DrawPath(&outline, &pill);
        }

        // The glyph is asked for whatever the kind, but is used for title buttons alone. A title
        // button without a glyph falls through to its caption.
        if (const auto glyph = title_glyph(id, width, height, scale);
            kind == ButtonKind::Title && glyph) {
            // The pen width follows the scale, so glyph strokes thicken with the DPI, while the
            // outline and focus pens stay 1 pixel wide.
            Gdiplus::Pen pen(argb(colours::kGlyph), scale);
            for (int i = 0; i < glyph->count; ++i) {
                const LineF& line = glyph->lines[static_cast<std::size_t>(i)];
                graphics.DrawLine(&pen, line.from.x, line.from.y, line.to.x, line.to.y);
            }
        } else {
            draw_control_text(graphics, window_text(window, 255), 14.0f,
                              Gdiplus::RectF(0, 0, width, height), true, look.text);
        }

        // Drawn last, so that it lies over the outline it retraces.
        if (GetFocus() == window) {
            Gdiplus::Pen focus(argb(colours::kLightText), 1.0f);
            if (kind == ButtonKind::Title) {
                graphics.DrawRectangle(&focus, to_gdiplus(title_focus_rect(width, height, scale)));
            } else {
                graphics.DrawPath(&focus, &pill);
            }
        }
    }
}

void paint_check_box(HWND window) {
    const PaintSession paint(window);
    const int width = paint.width();
    const int height = paint.height();
    const CheckBoxGeometry geometry = check_box_geometry(width, height, skin().scale);
    // The low four bits of a button's style hold its type as a number, not as flags, so they are
    // compared as a whole.
    const bool radio = (GetWindowLongPtrW(window, GWL_STYLE) & 0xF) == BS_AUTORADIOBUTTON;
    // The message comes back through check_skin_proc, which hands it to the stock button, the
    // keeper of the state. An indeterminate state is painted as unchecked.
    const bool checked = SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    {
        Gdiplus::Graphics graphics(paint.dc());
        prepare(graphics, width, height);
        if (radio) {
            Gdiplus::Pen ring(argb(checked ? colours::kAccent : colours::kCheckOutline), 1.0f);
            graphics.DrawEllipse(&ring, to_gdiplus(geometry.outline));
            if (checked) {
                Gdiplus::SolidBrush dot(argb(colours::kAccent));
                graphics.FillEllipse(&dot, to_gdiplus(geometry.radio_dot));
            }
        } else {
            // Unchecked, the square is filled in the window colour and then outlined; checked, the
            // accent square needs no outline.
            Gdiplus::SolidBrush box(argb(checked ? colours::kAccent : colours::kBackground));
            graphics.FillRectangle(&box, to_gdiplus(geometry.fill));
            if (checked) {
                Gdiplus::Pen tick(argb(colours::kBlack), geometry.tick_width);
                for (const LineF& line : geometry.tick) {
                    graphics.DrawLine(&tick, line.from.x, line.from.y, line.to.x, line.to.y);
                }
            } else {
                Gdiplus::Pen outline(argb(colours::kCheckOutline), 1.0f);
                graphics.DrawRectangle(&outline, to_gdiplus(geometry.outline));
            }
        }
        draw_control_text(
            graphics, window_text(window, 1023), 13.0f, to_gdiplus(geometry.text), false,
            IsWindowEnabled(window) ? colours::kCheckText : colours::kCheckTextDisabled);
    }
    // This is plain GDI, so it waits until the Graphics above is destroyed and its drawing is
    // finished. DrawFocusRect inverts pixels, and a second call would remove the rectangle, so it
    // relies on the background having just been repainted.
    if (GetFocus() == window) {
        RECT focus{geometry.focus_left, 2, width - 2, height - 2};
        DrawFocusRect(paint.dc(), &focus);
    }
}

} // namespace

LRESULT CALLBACK button_skin_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                  DWORD_PTR reference) {
    switch (message) {
    case WM_PAINT:
        // The stock procedure never sees WM_PAINT, so it cannot draw over the skin. The reference
        // data is the ButtonKind given to SetWindowSubclass.
        paint_push_button(window, static_cast<ButtonKind>(reference));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE: {
        // Stock handling goes first, so the repaint sees the new focus, text or enabled state. A
        // stock button can also draw itself directly on some of these messages, and the repaint
        // covers that.
        const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
        InvalidateRect(window, nullptr, FALSE);
        return result;
    }
    default:
        return DefSubclassProc(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK check_skin_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                 DWORD_PTR) {
    if (message == WM_PAINT) {
        paint_check_box(window);
        return 0;
    }
    // Even the messages listed below go to the stock procedure first: an auto button changes its
    // check mark while handling the mouse or key release, and the repaint must read the new state.
    const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
    switch (message) {
    case BM_SETCHECK:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_LBUTTONUP:
    case WM_KEYUP:
        InvalidateRect(window, nullptr, FALSE);
        break;
    default:
        break;
    }
    return result;
}

} // namespace quillarby::skin
