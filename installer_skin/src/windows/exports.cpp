// The exported entry points the installer script calls, with its string-stack convention.

#include <windows.h>
// windows.h first
#include "agreement.h"
#include "brand_mark.h"
#include "button_skin.h"
#include "geometry.h"
#include "page_table.h"
#include "scaling.h"
#include "skin_globals.h"
#include "skin_window.h"
#include "ui_texts.h"
#include "volume_queries.h"

#include <commctrl.h>
#include <shlwapi.h>

using namespace quillarby::skin;

namespace {

// The pop and push helpers take no stack argument, so an export that uses them calls this first,
// with the values of its own call.
void store_stack(int string_size, stack_t** stacktop) {
    skin().string_size = string_size;
    skin().stacktop = stacktop;
}

void show(HWND window, bool shown) {
    ShowWindow(window, shown ? SW_SHOW : SW_HIDE);
}

// An id the dialog does not have gives a null handle, on which ShowWindow merely fails, so one
// list can serve different pages.
void hide_controls(HWND parent, const auto& ids) {
    for (int id : ids) {
        show(GetDlgItem(parent, id), false);
    }
}

void skin_push_button(HWND button, ButtonKind kind) {
    set_font(button, create_ui_font(14, false));
    // Windows identifies a subclass by procedure and id. A second call for the same button
    // therefore replaces the stored kind instead of stacking another procedure, and the Button
    // export can restyle a button that Init has already skinned.
    SetWindowSubclass(button, button_skin_proc, 1, static_cast<DWORD_PTR>(kind));
}

HWND create_title_button(const TitleButtonPlacement& placement) {
    SkinGlobals& g = skin();
    // For a child window the menu parameter carries the control id, by which Init finds the button
    // again. Positions go through px, so the scale must be set before this runs.
    HWND button = CreateWindowExW(
        0, L"BUTTON", to_wide(placement.text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
        px(placement.x), 0, px(placement.width), px(kTitleButtonHeight), g.main_window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(placement.id)), g.module, nullptr);
    set_font(button, create_ui_font(11, false));
    return button;
}

// Turns the stock dialog into a frameless window with rounded corners. The top left corner stays
// where it was and the size becomes the skin's own.
void restyle_main_window(HWND window) {
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME);
    // The minimize style lets the taskbar button minimize a window that no longer has a caption.
    style |= WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    SetWindowLongPtrW(window, GWL_STYLE, style);
    LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    ex_style &= ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE);
    // WS_EX_COMPOSITED paints the window and its children double-buffered, which reduces flicker;
    // WS_EX_APPWINDOW gives it a taskbar button.
    ex_style |= WS_EX_COMPOSITED | WS_EX_APPWINDOW;
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style);

    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = px(kWindowWidth);
    const int height = px(kWindowHeight);
    // Windows caches the frame, so the new styles take effect only with SWP_FRAMECHANGED.
    SetWindowPos(window, nullptr, rect.left, rect.top, width, height,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    const int corner = px(kCornerDiameter);
    // The region leaves out its right and bottom edges, hence the added 1. Windows owns the region
    // after this call, so it must not be deleted here.
    SetWindowRgn(window, CreateRoundRectRgn(0, 0, width + 1, height + 1, corner, corner), TRUE);
}

} // namespace

// Sets up the state the other exports rely on and skins the main window, so it has to come first.
// Arguments are popped in a fixed order: language mode, Chinese callback, English callback,
// version. The script must push them in reverse.
QUILLARBY_SKIN_EXPORT Init(QUILLARBY_SKIN_EXPORT_ARGS) {
    SkinGlobals& g = skin();
    store_stack(string_size, stacktop);
    g.extra = extra;
    g.main_window = hwndParent;

    g.language = language_from_mode(pop_int());
    g.chinese_function = pop_int();
    g.english_function = pop_int();
    g.version_label = to_wide(version_label(to_u16(pop_string())));

    // A registered callback makes NSIS keep the plug-in loaded between calls. The subclass
    // procedures installed below are code in this DLL and would be left dangling if it were
    // unloaded.
    if (extra != nullptr && extra->RegisterPluginCallback != nullptr) {
        extra->RegisterPluginCallback(g.module, on_skin_unload);
    }
    Gdiplus::GdiplusStartupInput startup;
    // Must precede the next lines, which create GDI+ objects for the path and the picture.
    Gdiplus::GdiplusStartup(&g.gdiplus_token, &startup, nullptr);
    parse_mark_path();
    g.dark_brush.reset(CreateSolidBrush(RGB(10, 10, 10)));
    load_brand_picture();
    // Comes before the window is resized and before any button or font is made, since those sizes
    // are scaled.
    g.scale = scale_from_dpi(GetDpiForWindow(g.main_window));

    restyle_main_window(g.main_window);
    SetWindowSubclass(g.main_window, skin_window_proc, 1, 0);
    for (const TitleButtonPlacement& placement : kTitleButtons) {
        create_title_button(placement);
    }
    // The buttons are looked up by id, so this pass needs the first one to have created them.
    for (const TitleButtonPlacement& placement : kTitleButtons) {
        SetWindowSubclass(GetDlgItem(g.main_window, placement.id), button_skin_proc, 1,
                          static_cast<DWORD_PTR>(ButtonKind::Title));
    }
    hide_controls(g.main_window, kHiddenByInit);
    skin_push_button(GetDlgItem(g.main_window, kIdNext), ButtonKind::Primary);
    skin_push_button(GetDlgItem(g.main_window, kIdBack), ButtonKind::Secondary);
    skin_push_button(GetDlgItem(g.main_window, kIdCancel), ButtonKind::Secondary);
}

// Called for each page with its inner dialog and page index. It fits the dialog under the title
// bar, arranges the main window's buttons as page_layout says, and starts or stops the progress
// timer.
QUILLARBY_SKIN_EXPORT Page(QUILLARBY_SKIN_EXPORT_ARGS) {
    SkinGlobals& g = skin();
    store_stack(string_size, stacktop);
    g.inner_dialog = pop_window();
    g.page_index = pop_int();
    const PageLayout layout = page_layout(g.page_index);
    HWND inner = g.inner_dialog;

    move_window_scaled(inner, 0, kTitleBarHeight, kWindowWidth, layout.inner_height);
    SetWindowLongPtrW(inner, GWL_STYLE, GetWindowLongPtrW(inner, GWL_STYLE) | WS_CLIPCHILDREN);
    hide_controls(hwndParent, kHiddenByPage);
    // The inner dialog shares the main window's procedure, which tells the two apart by the handle
    // it is given.
    SetWindowSubclass(inner, skin_window_proc, 1, 0);

    struct Placed {
        int id;
        LogicalRect rect;
        bool shown;
    };
    const Placed buttons[] = {{kIdNext, kNextRect, layout.next_shown},
                              {kIdBack, kBackRect, layout.back_shown},
                              {kIdCancel, kCancelRect, layout.cancel_shown}};
    for (const Placed& b : buttons) {
        move_window_scaled(GetDlgItem(hwndParent, b.id), b.rect.x, b.rect.y, b.rect.w, b.rect.h);
    }
    for (const Placed& b : buttons) {
        // Raising the buttons keeps them above the inner dialog, their sibling, where the two
        // overlap. Position and size were set in the pass before, so both are left alone.
        SetWindowPos(GetDlgItem(hwndParent, b.id), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    // Visibility comes last, so a button does not appear at its old place first.
    for (const Placed& b : buttons) {
        show(GetDlgItem(hwndParent, b.id), b.shown);
    }
    hide_controls(inner, kInnerHiddenByPage);
    // The details button and the log are placed but kept hidden while the work runs; Error shows
    // the log later.
    if (layout.places_log_controls) {
        HWND details = GetDlgItem(inner, kIdDetailsButton);
        move_window_scaled(details, kDetailsRect.x, kDetailsRect.y, kDetailsRect.w, kDetailsRect.h);
        show(details, false);
        HWND log = GetDlgItem(inner, kIdLogList);
        move_window_scaled(log, kLogListRect.x, kLogListRect.y, kLogListRect.w, kLogListRect.h);
        show(log, false);
        // Setting a timer that already exists under this id restarts it, so entering a running
        // page twice does not leave two.
        SetTimer(hwndParent, SKIN_PROGRESS_TIMER, kProgressTimerMs, nullptr);
    } else {
        KillTimer(hwndParent, SKIN_PROGRESS_TIMER);
    }
    InvalidateRect(hwndParent, nullptr, TRUE);
    InvalidateRect(inner, nullptr, TRUE);
    // Posted, not sent, so the layout is redone from the message queue after this call and not in
    // the middle of it.
    PostMessageW(hwndParent, WM_SKIN_RELAYOUT, 0, 0);
}

QUILLARBY_SKIN_EXPORT Button(QUILLARBY_SKIN_EXPORT_ARGS) {
    store_stack(string_size, stacktop);
    HWND button = pop_window();
    const bool primary = pop_int() != 0;
    skin_push_button(button, primary ? ButtonKind::Primary : ButtonKind::Secondary);
}

// Places a control of a custom page and gives it a font; coordinates and font size are logical
// pixels. Each value is popped in its own statement because the order of the pops is the order of
// the arguments.
QUILLARBY_SKIN_EXPORT Control(QUILLARBY_SKIN_EXPORT_ARGS) {
    store_stack(string_size, stacktop);
    HWND control = pop_window();
    const int x = pop_int();
    const int y = pop_int();
    const int w = pop_int();
    const int h = pop_int();
    const int size = pop_int();
    move_window_scaled(control, x, y, w, h);
    set_font(control, create_ui_font(size, false));
    wchar_t class_name[32] = {};
    GetClassNameW(control, class_name, 32);
    const LONG_PTR kind = GetWindowLongPtrW(control, GWL_STYLE) & 0xF;
    // The low style bits mean something different in other window classes, so the class is checked
    // before they are trusted as a button type. Push buttons are left to the Button export.
    if (lstrcmpiW(class_name, L"Button") == 0 &&
        (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON)) {
        SetWindowSubclass(control, check_skin_proc, 1, 0);
    }
}

QUILLARBY_SKIN_EXPORT Font(QUILLARBY_SKIN_EXPORT_ARGS) {
    store_stack(string_size, stacktop);
    HWND control = pop_window();
    const int size = pop_int();
    const bool mono = pop_int() != 0;
    set_font(control, create_ui_font(size, mono));
}

// Brackets a page change: called with 0 it freezes painting, and with another value it resumes
// painting and redraws everything at once.
QUILLARBY_SKIN_EXPORT Redraw(QUILLARBY_SKIN_EXPORT_ARGS) {
    store_stack(string_size, stacktop);
    HWND window = pop_window();
    const BOOL on = pop_int() != 0;
    HWND main_window = skin().main_window;
    SendMessageW(main_window, WM_SETREDRAW, on, 0);
    // The second window may be gone or zero by now; the main window is handled regardless.
    if (IsWindow(window)) {
        SendMessageW(window, WM_SETREDRAW, on, 0);
    }
    // Runs after both windows accept drawing again, since a window with redraw switched off would
    // not be painted. RDW_UPDATENOW paints before the script goes on.
    if (on) {
        RedrawWindow(main_window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }
}

// Empties a window by destroying its first child again and again. The first child is fetched anew
// each time because a destroyed window cannot be asked for its next sibling.
QUILLARBY_SKIN_EXPORT Clear(QUILLARBY_SKIN_EXPORT_ARGS) {
    store_stack(string_size, stacktop);
    HWND window = pop_window();
    // A child that cannot be destroyed (another thread's) ends the loop.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(window, GW_CHILD)) {
        if (!DestroyWindow(child)) {
            break;
        }
    }
}

QUILLARBY_SKIN_EXPORT License(QUILLARBY_SKIN_EXPORT_ARGS) {
    store_stack(string_size, stacktop);
    HWND edit = pop_window();
    const int language = pop_int();
    SetWindowTextW(edit, to_wide(agreement_text(language)).c_str());
    // Puts the caret at the start with nothing selected; the next message scrolls to it, so the
    // agreement is shown from its top.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

QUILLARBY_SKIN_EXPORT Space(QUILLARBY_SKIN_EXPORT_ARGS) {
    store_stack(string_size, stacktop);
    const std::wstring path = pop_string();
    // One text popped and one pushed: the answer takes the path's place on the script's stack.
    push_string(to_wide(space_text(system_volume_queries(), to_u16(path))));
}

QUILLARBY_SKIN_EXPORT Validate(QUILLARBY_SKIN_EXPORT_ARGS) {
    store_stack(string_size, stacktop);
    const std::wstring path = pop_string();
    // The required size is in KiB and lies below the path on the stack.
    const int required_kib = pop_int();
    const bool ok = validate_install_dir(system_volume_queries(), to_u16(path), required_kib);
    // The script gets the verdict as the text "1" or "0", since the stack carries nothing but
    // strings.
    push_string(ok ? L"1" : L"0");
}

// Switches a running page to its incomplete state in place, without a new call to Page. It takes
// nothing from the stack, and does nothing unless both the main window and the inner dialog exist.
QUILLARBY_SKIN_EXPORT Error(QUILLARBY_SKIN_EXPORT_ARGS) {
    SkinGlobals& g = skin();
    if (!IsWindow(g.main_window) || !IsWindow(g.inner_dialog)) {
        return;
    }
    // Set before the repaint is requested, so the page is painted with the incomplete heading.
    g.page_index = kPageIncomplete;
    KillTimer(g.main_window, SKIN_PROGRESS_TIMER);
    HWND log = GetDlgItem(g.inner_dialog, kIdLogList);
    ShowWindow(log, SW_SHOW);
    SendMessageW(log, LVM_SETBKCOLOR, 0, RGB(10, 10, 10));
    // A list view keeps the colour behind its text apart from its background, so both are set;
    // otherwise the rows would show as bands.
    SendMessageW(log, LVM_SETTEXTBKCOLOR, 0, RGB(10, 10, 10));
    SendMessageW(log, LVM_SETTEXTCOLOR, 0, RGB(212, 212, 212));
    move_window_scaled(log, kLogListRect.x, kLogListRect.y, kLogListRect.w, kLogListRect.h);
    InvalidateRect(g.inner_dialog, nullptr, TRUE);
    // The list may have painted itself in its old colours when it was shown, and the dialog
    // clips its children: repaint it in the new ones.
    InvalidateRect(log, nullptr, TRUE);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // The handle is needed later to find the picture resource and create the title buttons.
        // Starting GDI+ is left to Init because GdiplusStartup must not be called from DllMain.
        skin().module = instance;
    }
    return TRUE;
}
