/*
 * Creates a top-level window and turns each query and command into Win32 calls on its one handle.
 * Maximizing a hidden window is only noted in `maximize_on_show_`: is_maximized() counts the note,
 * unmaximize() drops it and show() acts on it. Closing, dragging and edge resizing are posted to
 * the window's message queue, so their success means the message was queued, not that the action
 * is done.
 */
#include "win32_frame_window.h"

#include "utf16_text.h"
#include "win32_error_text.h"

#include <utility>

namespace quillarby::desktop::windows_host {
namespace {

constexpr wchar_t frame_window_class_name[] = L"QuillarbyFrameWindow";
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;

// Pass the system call's result directly: the text comes from the thread's last error, which
// another system call in between could replace.
Result<> checked(BOOL succeeded, const char* what) {
    if (!succeeded) {
        return failure(std::string(what) + ": " + last_error_text());
    }
    return {};
}

/// The outer size of a window whose inner size is `size`.
SIZE outer_size_for(HWND window, PhysicalSize size) {
    RECT rect{0, 0, static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
    // The inner rectangle grows outwards, so left and top turn negative and the size must be a
    // difference. With 8-pixel borders and a 31-pixel top, 800 x 600 becomes (-8, -31, 808, 608),
    // which is 816 x 639. The window's current styles are used, not the ones it was created with.
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The system keeps the low four bits of SC_SIZE (0xF000) free for the edge: west gives 0xF001 and
// south_east 0xF008.
WPARAM size_command_of(ResizeEdge edge) {
    // The system's sizing codes (WMSZ_*) added to SC_SIZE start a resize from that edge.
    switch (edge) {
    case ResizeEdge::west:
        return SC_SIZE | WMSZ_LEFT;
    case ResizeEdge::east:
        return SC_SIZE | WMSZ_RIGHT;
    case ResizeEdge::north:
        return SC_SIZE | WMSZ_TOP;
    case ResizeEdge::north_west:
        return SC_SIZE | WMSZ_TOPLEFT;
    case ResizeEdge::north_east:
        return SC_SIZE | WMSZ_TOPRIGHT;
    case ResizeEdge::south:
        return SC_SIZE | WMSZ_BOTTOM;
    case ResizeEdge::south_west:
        return SC_SIZE | WMSZ_BOTTOMLEFT;
    case ResizeEdge::south_east:
        return SC_SIZE | WMSZ_BOTTOMRIGHT;
    }
    return SC_SIZE;
}

} // namespace

Result<std::unique_ptr<Win32FrameWindow>> Win32FrameWindow::create(const std::string& title,
                                                                   PhysicalSize inner_size) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The default procedure answers WM_CLOSE by destroying the window, so that is what
    // request_close() leads to unless the procedure is replaced.
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = frame_window_class_name;
    // The class belongs to the process, so from the second window on registration reports that it
    // exists, which is fine.
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return failure("cannot register the window class: " + last_error_text());
    }
    RECT rect{0, 0, static_cast<LONG>(inner_size.width), static_cast<LONG>(inner_size.height)};
    AdjustWindowRectEx(&rect, window_style, FALSE, 0);
    // The style lacks WS_VISIBLE, so the window stays hidden until show(). The size passed here is
    // the outer one, hence the adjusted rectangle.
    HWND window = CreateWindowExW(0, frame_window_class_name, wide_from_utf8(title).c_str(),
                                  window_style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        return failure("cannot create the window: " + last_error_text());
    }
    // The constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<Win32FrameWindow>(new Win32FrameWindow(window));
}

Win32FrameWindow::~Win32FrameWindow() {
    // The handle is null after forget_handle(), when the system has already destroyed the window.
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

std::optional<PhysicalPosition> Win32FrameWindow::outer_position() const {
    RECT rect;
    if (!GetWindowRect(window_, &rect)) {
        return std::nullopt;
    }
    // Screen coordinates can be negative, for instance on a monitor to the left of the primary
    // one.
    return PhysicalPosition{rect.left, rect.top};
}

std::optional<PhysicalSize> Win32FrameWindow::inner_size() const {
    RECT rect;
    if (!GetClientRect(window_, &rect)) {
        return std::nullopt;
    }
    return PhysicalSize{static_cast<std::uint32_t>(rect.right - rect.left),
                        static_cast<std::uint32_t>(rect.bottom - rect.top)};
}

std::optional<bool> Win32FrameWindow::is_maximized() const {
    // A pending maximize counts as maximized, but only while the window still exists.
    return IsZoomed(window_) != 0 || (maximize_on_show_ && IsWindow(window_));
}

std::optional<bool> Win32FrameWindow::is_minimized() const {
    return IsIconic(window_) != 0;
}

std::optional<bool> Win32FrameWindow::is_visible() const {
    return IsWindowVisible(window_) != 0;
}

std::optional<bool> Win32FrameWindow::is_focused() const {
    return GetForegroundWindow() == window_;
}

std::optional<double> Win32FrameWindow::scale_factor() const {
    const UINT dpi = GetDpiForWindow(window_);
    // 96 dots per inch is scale 1.0, so 144 gives 1.5. The system answers 0 for an invalid window,
    // which falls back to 1.0.
    return dpi == 0 ? 1.0 : dpi / 96.0;
}

Result<> Win32FrameWindow::unmaximize() {
    // Dropped first, so that a later show() does not maximize a hidden window after all.
    maximize_on_show_ = false;
    if (IsZoomed(window_)) {
        // A hidden window stays hidden: only its placement changes.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(window_, &placement)) {
            return failure("cannot read the window's placement: " + last_error_text());
        }
        placement.showCmd = IsWindowVisible(window_) ? SW_RESTORE : SW_HIDE;
        // With this flag left on, restoring the window from minimized could bring the maximized
        // state back.
        placement.flags &= ~WPF_RESTORETOMAXIMIZED;
        return checked(SetWindowPlacement(window_, &placement), "cannot unmaximize the window");
    }
    return {};
}

Result<> Win32FrameWindow::maximize() {
    if (!IsWindowVisible(window_)) {
        // Maximizing shows a window: a hidden one is maximized when it is shown.
        if (!IsWindow(window_)) {
            // The error code is named here because IsWindow only answers yes or no.
            return failure("cannot maximize the window: " +
                           win32_error_text(ERROR_INVALID_WINDOW_HANDLE));
        }
        maximize_on_show_ = true;
        return {};
    }
    // ShowWindow returns whether the window was visible before, not whether the call worked, so
    // there is no result to check.
    ShowWindow(window_, SW_MAXIMIZE);
    return {};
}

Result<> Win32FrameWindow::set_inner_size(PhysicalSize size) {
    const SIZE outer = outer_size_for(window_, size);
    // The flags make the system ignore the zero position and the null z-order window, and keep the
    // window from being activated.
    return checked(SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE),
                   "cannot resize the window");
}

Result<> Win32FrameWindow::set_outer_position(PhysicalPosition position) {
    return checked(SetWindowPos(window_, nullptr, position.x, position.y, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE),
                   "cannot move the window");
}

Result<> Win32FrameWindow::show() {
    // If the window is not maximized yet, the pending request is read and cleared in one step, so
    // it affects this showing only.
    const bool maximized = IsZoomed(window_) || std::exchange(maximize_on_show_, false);
    ShowWindow(window_, maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    return {};
}

Result<> Win32FrameWindow::hide() {
    ShowWindow(window_, SW_HIDE);
    return {};
}

Result<> Win32FrameWindow::unminimize() {
    // Restoring a window that is maximized, not minimized, would undo its maximizing, hence the
    // check.
    if (IsIconic(window_)) {
        ShowWindow(window_, SW_RESTORE);
    }
    return {};
}

Result<> Win32FrameWindow::set_focus() {
    // The system limits which process may take the foreground, so this can fail for a valid window
    // too.
    return checked(SetForegroundWindow(window_), "cannot focus the window");
}

Result<> Win32FrameWindow::minimize() {
    ShowWindow(window_, SW_MINIMIZE);
    return {};
}

Result<> Win32FrameWindow::toggle_maximize() {
    // Since a pending maximize counts, toggling a hidden window twice cancels the request.
    return is_maximized().value_or(false) ? unmaximize() : maximize();
}

Result<> Win32FrameWindow::request_close() {
    return checked(PostMessageW(window_, WM_CLOSE, 0, 0), "cannot close the window");
}

Result<> Win32FrameWindow::start_dragging() {
    // The window that got the mouse press may hold the capture; the system's move loop needs the
    // mouse for itself.
    ReleaseCapture();
    // SC_MOVE with HTCAPTION (0xF012) starts a move by mouse, as if the title bar had been
    // pressed.
    return checked(PostMessageW(window_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0),
                   "cannot move the window");
}

Result<> Win32FrameWindow::start_resize_drag(ResizeEdge edge) {
    ReleaseCapture();
    return checked(PostMessageW(window_, WM_SYSCOMMAND, size_command_of(edge), 0),
                   "cannot resize the window");
}

} // namespace quillarby::desktop::windows_host
