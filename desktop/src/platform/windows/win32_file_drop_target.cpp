/*
 * Receives OLE drags on a window and reports those that carry files. The paths are read when a
 * drag enters and again when it is dropped; in between, a flag remembers whether the drag counts,
 * which decides both the reports and the effect shown to the user. A separate registration object
 * ties one target to the outer window and, on request, to the windows inside it, and removes it
 * from those still existing when it is destroyed.
 */
#include "win32_file_drop_target.h"

#include "utf16_text.h"
#include "webview/com_ptr.h"

#include <algorithm>
#include <ole2.h>
#include <shellapi.h>

namespace quillarby::desktop::windows_host {

std::vector<std::string> dropped_file_paths(IDataObject* data) {
    std::vector<std::string> paths;
    if (data == nullptr) {
        return paths;
    }
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) {
        return paths;
    }
    // GetData hands over the medium, so it is released below on every normal way out, also when it
    // holds no usable memory handle.
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                const UINT length = DragQueryFileW(drop, i, nullptr, 0);
                std::wstring path(length, L'\0');
                // The reported length leaves out the terminator, but the buffer size must include
                // it. For "C:\a.txt" the length is 8 and the size passed is 9; the null lands on
                // the string's own terminator. A name whose second length differs is left out.
                if (length > 0 && DragQueryFileW(drop, i, path.data(), length + 1) == length) {
                    paths.push_back(utf8_from_wide(path));
                }
            }
            GlobalUnlock(medium.hGlobal);
        }
    }
    ReleaseStgMedium(&medium);
    return paths;
}

Win32FileDropTarget::Win32FileDropTarget(HWND window, Report report)
    : window_(window), report_(std::move(report)) {}

// Converts against the outer window even when the drag is over an inner one, so positions share
// one origin. They can be negative or beyond the client area.
PhysicalPosition Win32FileDropTarget::client_position(POINTL point) const {
    POINT at{point.x, point.y};
    ScreenToClient(window_, &at);
    return PhysicalPosition{at.x, at.y};
}

HRESULT STDMETHODCALLTYPE Win32FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point,
                                                         DWORD* effect) {
    // No exception may cross the COM boundary into the system's drag loop, so each of the four
    // callbacks turns one into an error code.
    try {
        auto paths = dropped_file_paths(data);
        dragging_files_ = !paths.empty();
        if (dragging_files_) {
            report_(FileDropEvent{FileDropKind::enter, std::move(paths), client_position(point)});
        }
        if (effect != nullptr) {
            *effect = dragging_files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        }
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT STDMETHODCALLTYPE Win32FileDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
    try {
        // This call brings no data object, so the answer rests on what DragEnter found.
        if (dragging_files_) {
            report_(FileDropEvent{FileDropKind::over, {}, client_position(point)});
        }
        if (effect != nullptr) {
            *effect = dragging_files_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        }
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT STDMETHODCALLTYPE Win32FileDropTarget::DragLeave() {
    try {
        // A leave is reported only for a drag whose files were noticed on entry, and clearing the
        // flag keeps it from being reported twice.
        if (dragging_files_) {
            dragging_files_ = false;
            report_(FileDropEvent{FileDropKind::leave, {}, {}});
        }
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT STDMETHODCALLTYPE Win32FileDropTarget::Drop(IDataObject* data, DWORD, POINTL point,
                                                    DWORD* effect) {
    try {
        // A drop ends the drag without a DragLeave, so the flag is cleared here, before the report
        // runs.
        dragging_files_ = false;
        auto paths = dropped_file_paths(data);
        if (effect != nullptr) {
            *effect = paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
        }
        if (!paths.empty()) {
            report_(FileDropEvent{FileDropKind::drop, std::move(paths), client_position(point)});
        }
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

FileDropRegistration::FileDropRegistration(HWND window, Win32FileDropTarget::Report report)
    : window_(window),
      target_(webview::ComPtr<IDropTarget>::adopt(
          webview::new_com_object<Win32FileDropTarget>(window, std::move(report)))) {
    // The system keeps its own reference while the target is registered.
    if (target_ && SUCCEEDED(RegisterDragDrop(window, target_.get()))) {
        registered_on_.push_back(window);
    }
}

FileDropRegistration::~FileDropRegistration() {
    for (HWND registered : registered_on_) {
        // Inner windows may have been destroyed since they were claimed.
        if (IsWindow(registered)) {
            RevokeDragDrop(registered);
        }
    }
}

void FileDropRegistration::claim_inner_windows() {
    if (registered_on_.empty()) {
        return; // no OLE on this thread: nothing takes drops
    }
    // Windows that went are forgotten (a web view makes new ones, as when its page process
    // starts again).
    std::erase_if(registered_on_, [](HWND registered) { return !IsWindow(registered); });
    std::vector<HWND> inner;
    // This visits windows at every depth below the outer one. The handles are gathered first, so
    // registration happens only after the enumeration has ended.
    EnumChildWindows(
        window_,
        [](HWND child, LPARAM found) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&inner));
    const DWORD this_process = GetCurrentProcessId();
    for (HWND child : inner) {
        DWORD owner = 0;
        GetWindowThreadProcessId(child, &owner);
        if (owner != this_process) {
            continue; // the system lets no process register on another's windows
        }
        // A window holds one target at a time and RegisterDragDrop fails while another is in
        // place, so the old one goes first. The result is ignored because having none to remove is
        // normal.
        RevokeDragDrop(child);
        // Registration comes first in the condition, so it is repeated for windows claimed
        // earlier; the search only keeps a handle from being listed twice.
        if (SUCCEEDED(RegisterDragDrop(child, target_.get())) &&
            std::find(registered_on_.begin(), registered_on_.end(), child) ==
                registered_on_.end()) {
            registered_on_.push_back(child);
        }
    }
}

} // namespace quillarby::desktop::windows_host
