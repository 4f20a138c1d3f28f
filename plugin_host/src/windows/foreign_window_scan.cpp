/*
 * Looks for windows this process has opened beside the capture window and describes them. The
 * scan's inputs and result sit in one ScanContext on the stack, whose address EnumDesktopWindows
 * passes to the callback for each top-level window. The enumeration is synchronous, so the context
 * is complete, and still alive, when the flag is returned.
 */
#include "foreign_window_scan.h"

#include "text_convert.h"
#include "wide_text.h"

#include <array>
#include <string_view>

namespace quillarby::plugin_host {
namespace {

struct ScanContext {
    HWND capture_window;
    bool found;
    DWORD process_id;
    // The caller's string: entries are appended and earlier text is kept.
    std::string* diagnostic;
};

bool is_skipped_class(std::wstring_view class_name) {
    return class_name == L"IME" || class_name == L"MSCTFIME UI" ||
           class_name == L"UAC_InputIndicatorOverlayWnd" || class_name == L"UAC Input Indicator";
}

// Returns TRUE on every path, since FALSE would end the enumeration and leave later windows out of
// the text.
BOOL CALLBACK scan_window(HWND window, LPARAM lparam) {
    auto& scan = *reinterpret_cast<ScanContext*>(lparam);
    DWORD owner_process = 0;
    GetWindowThreadProcessId(window, &owner_process);
    if (owner_process != scan.process_id || window == scan.capture_window ||
        !IsWindowVisible(window) || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) {
        return TRUE;
    }
    // Zero-filled, so a failed read leaves an empty text. Longer text is cut to 255 units and a
    // terminator.
    std::array<wchar_t, 256> class_name{};
    std::array<wchar_t, 256> title{};
    GetClassNameW(window, class_name.data(), static_cast<int>(class_name.size()));
    GetWindowTextW(window, title.data(), static_cast<int>(title.size()));
    RECT rect{};
    GetWindowRect(window, &rect);
    const std::wstring_view class_text(class_name.data());
    if (is_skipped_class(class_text)) {
        return TRUE;
    }
    *scan.diagnostic += to_utf8(from_wide(class_text)) + " / " +
                        to_utf8(from_wide(std::wstring_view(title.data()))) + " / " +
                        std::to_string(rect.right - rect.left) + "x" +
                        std::to_string(rect.bottom - rect.top) + "; ";
    scan.found = true;
    return TRUE;
}

} // namespace

bool scan_foreign_windows(HWND capture_window, std::string& diagnostic) {
    ScanContext scan{capture_window, false, GetCurrentProcessId(), &diagnostic};
    EnumDesktopWindows(GetThreadDesktop(GetCurrentThreadId()), scan_window,
                       reinterpret_cast<LPARAM>(&scan));
    return scan.found;
}

} // namespace quillarby::plugin_host
