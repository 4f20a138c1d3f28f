/*
 * Runs the main window and the page dialogs through one subclass procedure, which tells them apart
 * by comparing the handle with main_window. Painting reads the shared record, draws in unscaled
 * layout units to an off-screen bitmap and then puts that bitmap on the screen. State changes
 * therefore go into the record first and show up once the windows concerned are invalidated.
 * Showing a page posts a relayout message to the main window, which puts the stacking order right.
 * The unload callback ends all this and releases the drawing objects before GDI+ itself.
 */
#include "skin_window.h"

#include "brand_mark.h"
#include "colours.h"
#include "language.h"
#include "page_table.h"
#include "paint_session.h"
#include "progress.h"
#include "skin_globals.h"
#include "ui_texts.h"

#include <array>
#include <commctrl.h>
#include <memory>

namespace quillarby::skin {
namespace {

void fill_rect(Gdiplus::Graphics& graphics, std::uint32_t colour, float x, float y, float w,
               float h) {
    Gdiplus::SolidBrush brush(argb(colour));
    graphics.FillRectangle(&brush, x, y, w, h);
}

void draw_line(Gdiplus::Graphics& graphics, std::uint32_t colour, float x0, float y0, float x1,
               float y1) {
    Gdiplus::Pen pen(argb(colour), 1.0f);
    graphics.DrawLine(&pen, x0, y0, x1, y1);
}

// Asks the progress control on each paint, so no second copy of the progress has to be kept in
// step. Without such a control the position and both limits stay 0.
int read_progress_percent(HWND inner) {
    HWND bar = GetDlgItem(inner, kIdProgressBar);
    const auto position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    PBRANGE range{};
    SendMessageW(bar, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
    return progress_percent(position, range.iLow, range.iHigh);
}

void draw_main_layer(Gdiplus::Graphics& graphics) {
    const SkinGlobals& g = skin();
    draw_line(graphics, colours::kTitleRule, 0, 31, 600, 31);
    draw_brand_mark(graphics, 12, 6, 20);
    draw_ui_text(graphics, ui_text(UiText::WindowTitle, g.language.chinese), 38, 0, 345, 31, 12,
                 colours::kHeading, false, false);
    if (g.page_index == 0) {
        draw_ui_text(graphics, to_u16(g.version_label), 32, 434, 340, 40, 12, colours::kMuted,
                     false, true);
    }
}

void draw_step_layer(Gdiplus::Graphics& graphics, const PageLayout& layout) {
    const int index = skin().page_index;
    draw_ui_text(graphics, step_counter_text(index), 487, 22, 81, 30, 11, colours::kMuted, true,
                 true);
    if (layout.step_rules) {
        // The rules are 71 units apart and run from x 32 to 568, which leaves a margin of 32 on
        // both sides of the 600-unit layout.
        for (float y : {116.0f, 187.0f, 258.0f, 329.0f}) {
            draw_line(graphics, colours::kStepRule, 32, y, 568, y);
        }
    }
}

void draw_brand_layer(Gdiplus::Graphics& graphics, HWND inner, const PageLayout& layout) {
    const bool chinese = skin().language.chinese;
    draw_brand_picture(graphics);
    draw_ui_text(graphics, ui_text(UiText::ProductWord, chinese), 205, 112, 324, 80, 54,
                 colours::kProductWord, false, false);
    draw_ui_text(graphics, ui_text(UiText::Subtitle, chinese), 40, 216, 520, 22, 11,
                 colours::kMuted, true, true);
    // Pages without a heading show only the picture and the two brand texts, and their dialog is
    // not asked for progress.
    if (layout.heading == ProgressHeading::None) {
        return;
    }
    draw_ui_text(graphics, heading_text(layout.heading, chinese), 32, 300, 536, 28, 15,
                 colours::kHeading, true, false);
    const int percent = read_progress_percent(inner);
    // Track and fill share their origin and height, so the fill has to be drawn second to cover
    // the finished part.
    fill_rect(graphics, colours::kProgressTrack, 32, 442, kProgressTrackWidth, 4);
    fill_rect(graphics, colours::kAccent, 32, 442, static_cast<float>(progress_fill_width(percent)),
              4);
    draw_ui_text(graphics, status_text(layout.heading, chinese), 32, 406, 465, 22, 12,
                 colours::kStatus, false, true);
    // The box ends at 507 + 61 = 568, the right edge of the heading box (32 + 536), and starts 10
    // units after the status box ends at 497.
    draw_ui_text(graphics, percentage_text(percent), 507, 406, 61, 22, 12, colours::kPercentage,
                 true, true);
}

void switch_language(int button_id) {
    SkinGlobals& g = skin();
    const auto change = press_language_button(button_id, g.page_index, g.extra != nullptr);
    if (!change) {
        return;
    }
    // The new state is stored before the script function runs, so a repaint during that call
    // already uses the new language.
    g.language = change->state;
    const int address =
        change->run == ScriptFunction::Chinese ? g.chinese_function : g.english_function;
    if (g.extra->ExecuteCodeSegment != nullptr) {
        g.extra->ExecuteCodeSegment(address - 1, nullptr);
    }
    InvalidateRect(g.main_window, nullptr, TRUE);
    // The page's own painted texts change language too; the main window clips its children.
    if (IsWindow(g.inner_dialog)) {
        InvalidateRect(g.inner_dialog, nullptr, FALSE);
    }
    // The language buttons are child windows with painting of their own, so they are invalidated
    // separately.
    InvalidateRect(GetDlgItem(g.main_window, ID_TITLE_LANG_ZH), nullptr, FALSE);
    InvalidateRect(GetDlgItem(g.main_window, ID_TITLE_LANG_EN), nullptr, FALSE);
}

// Moves the page to the bottom and then raises the three buttons, so that the page can't cover
// them where they overlap. The page is invalidated last, with its children, once the order is
// settled.
void relayout(HWND main_window) {
    const SkinGlobals& g = skin();
    ShowWindow(GetDlgItem(main_window, kIdBrandingText), SW_HIDE);
    constexpr UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // The recorded dialog may be null or already destroyed, as between two pages.
    if (IsWindow(g.inner_dialog)) {
        SetWindowPos(g.inner_dialog, HWND_BOTTOM, 0, 0, 0, 0, flags);
    }
    for (int id : {kIdNext, kIdBack, kIdCancel}) {
        HWND button = GetDlgItem(main_window, id);
        SetWindowPos(button, HWND_TOP, 0, 0, 0, 0, flags);
        InvalidateRect(button, nullptr, FALSE);
    }
    if (IsWindow(g.inner_dialog)) {
        RedrawWindow(g.inner_dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

std::optional<LRESULT> handle_main_message(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
    switch (message) {
    case WM_NCHITTEST: {
        // Screen coordinates are signed: left of the primary monitor a low word of 0xFFF6 means
        // -10, and without the cast to short it would read as 65526.
        POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        ScreenToClient(window, &point);
        if (in_drag_strip(point.x, point.y, skin().scale)) {
            // Windows treats this point as a title bar, so dragging it moves the window.
            return HTCAPTION;
        }
        return std::nullopt;
    }
    case WM_COMMAND: {
        // A high word of 0 is a button click; other notifications go on to the installer's own
        // procedure.
        if (HIWORD(wparam) != 0) {
            return std::nullopt;
        }
        const int id = LOWORD(wparam);
        if (id == ID_TITLE_MINIMIZE) {
            SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return 0;
        }
        if (id == ID_TITLE_CLOSE) {
            // Closing takes the same path as the installer's Cancel button. Posting lets the
            // handling of this click finish before the cancel begins.
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            return 0;
        }
        if (id == ID_TITLE_LANG_ZH || id == ID_TITLE_LANG_EN) {
            switch_language(id);
            return 0;
        }
        return std::nullopt;
    }
    case WM_TIMER:
        // The timer only marks the page for repainting; the painter then reads the current
        // progress. The message is still passed on afterwards.
        if (wparam == SKIN_PROGRESS_TIMER && skin().inner_dialog != nullptr) {
            InvalidateRect(skin().inner_dialog, nullptr, FALSE);
        }
        return std::nullopt;
    default:
        if (message == WM_SKIN_RELAYOUT) {
            relayout(window);
            return 0;
        }
        return std::nullopt;
    }
}

} // namespace

// The first cases apply to every window that has this subclass, and the rest only to the main
// window. An empty result from handle_main_message means the message goes on to the next
// procedure.
LRESULT CALLBACK skin_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                  DWORD_PTR) {
    const SkinGlobals& g = skin();
    switch (message) {
    case WM_PAINT:
        paint_skin_window(window);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since the painter covers the whole client area; a
        // separate erase would flicker.
        return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(
            dc, RGB(colours::kControlText.r, colours::kControlText.g, colours::kControlText.b));
        SetBkColor(dc, RGB(colours::kControlBackground.r, colours::kControlBackground.g,
                           colours::kControlBackground.b));
        // Windows fills the control's background with this brush but doesn't take ownership, so it
        // must outlive the controls that use it.
        return reinterpret_cast<LRESULT>(g.dark_brush.get());
    }
    case WM_SHOWWINDOW:
        // A nonzero wparam means the page is being shown. The relayout is posted, so it runs after
        // this message has been handled.
        if (wparam != 0 && window == g.inner_dialog) {
            PostMessageW(g.main_window, WM_SKIN_RELAYOUT, 0, 0);
        }
        break;
    default:
        if (window == g.main_window) {
            if (const auto result = handle_main_message(window, message, wparam, lparam)) {
                return *result;
            }
        }
        break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

void paint_skin_window(HWND window) {
    const PaintSession paint(window);
    const int width = paint.width();
    const int height = paint.height();
    // A minimised window has an empty client area, for which no bitmap can be made.
    if (width <= 0 || height <= 0) {
        return;
    }
    const SkinGlobals& g = skin();
    Gdiplus::Bitmap buffer(width, height, PixelFormat32bppARGB);
    {
        // The inner scope destroys this Graphics, and so completes its drawing, before the bitmap
        // is used as a source.
        Gdiplus::Graphics graphics(&buffer);
        graphics.Clear(argb(colours::kBackground));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        // From here on coordinates are layout units: at scale 1.5 the 600-unit title rule spans
        // 900 pixels.
        graphics.ScaleTransform(g.scale, g.scale);
        if (window == g.main_window) {
            draw_main_layer(graphics);
        } else {
            const PageLayout layout = page_layout(g.page_index);
            if (layout.step_page) {
                draw_step_layer(graphics, layout);
            } else {
                draw_brand_layer(graphics, window, layout);
            }
        }
    }
    Gdiplus::Graphics screen(paint.dc());
    screen.DrawImage(&buffer, 0, 0);
}

void draw_ui_text(Gdiplus::Graphics& graphics, std::u16string_view text, float x, float y, float w,
                  float h, float size, std::uint32_t colour, bool centred, bool mono) {
    // The face is chosen from the text as passed in, before any change to its Traditional form.
    const std::wstring family_name = to_wide(family_for_text(text, mono));
    const std::wstring drawn = to_wide(text_to_draw(text, skin().language.traditional));
    Gdiplus::FontFamily family(family_name.c_str());
    Gdiplus::Font font(&family, size, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(centred ? Gdiplus::StringAlignmentCenter : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush brush(argb(colour));
    // A length of -1 makes GDI+ read up to the terminator, which the wstring copy supplies even
    // when the view had none.
    graphics.DrawString(drawn.c_str(), -1, &font, Gdiplus::RectF(x, y, w, h), &format, &brush);
}

UINT_PTR on_skin_unload(NSPIM message) {
    if (message != NSPIM_GUIUNLOAD) {
        return 0;
    }
    SkinGlobals& g = skin();
    if (IsWindow(g.main_window)) {
        KillTimer(g.main_window, SKIN_PROGRESS_TIMER);
        // A subclass is identified by procedure and id together, so the 1 must match the id used
        // to install it.
        RemoveWindowSubclass(g.main_window, skin_window_proc, 1);
    }
    g.fonts.clear();
    g.mark_path.reset();
    // The picture goes before its stream, because a GDI+ bitmap loaded from a stream needs it for
    // its whole life. All GDI+ objects must be gone before GdiplusShutdown.
    g.picture.reset();
    g.picture_stream.reset();
    g.dark_brush.reset();
    if (g.gdiplus_token != 0) {
        Gdiplus::GdiplusShutdown(g.gdiplus_token);
        // Clearing the token keeps a repeated call from shutting GDI+ down twice.
        g.gdiplus_token = 0;
    }
    return 0;
}

} // namespace quillarby::skin
