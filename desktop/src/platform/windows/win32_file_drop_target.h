#pragma once
// Files dragged over a window from other programs on Windows: the window's OLE drop target
// reads the dragged file list and reports each step of the drag (enter, over, drop, leave) with
// the paths and the pointer's position in the window's client area, physical pixels. A drag that
// carries no files is refused and not reported.

#include "file_drop.h"
#include "webview/com_object.h"
#include "webview/com_ptr.h"

#include <functional>
#include <oleidl.h>
#include <string>
#include <vector>

namespace quillarby::desktop::webview {
// IDropTarget's id, as the system publishes it.
template <>
inline constexpr GUID iid_of<IDropTarget> = {
    0x00000122, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
} // namespace quillarby::desktop::webview

namespace quillarby::desktop::windows_host {

/// The paths of the files in a dragged data object (its CF_HDROP list), UTF-8; empty when it
/// carries no files.
std::vector<std::string> dropped_file_paths(IDataObject* data);

class Win32FileDropTarget final : public webview::ComObject<IDropTarget> {
public:
    using Report = std::function<void(const FileDropEvent&)>;
    /// Reports the drags over `window`; `report` runs on the window's thread.
    Win32FileDropTarget(HWND window, Report report);

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                   DWORD* effect) override;

private:
    PhysicalPosition client_position(POINTL point) const;
    HWND window_;
    Report report_;
    /// A drag with files is over the window.
    bool dragging_files_ = false;
};

/// The window's drop target while the registration lives (nothing when the thread has no OLE),
/// registered on the window and, once claimed, on the windows of this process inside it. A web
/// view fills the window with windows of its own, each free to register a target of its own
/// (which refuses the files); claiming puts the window's target in their place, so that files
/// dropped anywhere on the window reach `report`, with positions in the window's client area.
class FileDropRegistration {
public:
    FileDropRegistration(HWND window, Win32FileDropTarget::Report report);
    ~FileDropRegistration();
    FileDropRegistration(const FileDropRegistration&) = delete;
    FileDropRegistration& operator=(const FileDropRegistration&) = delete;

    /// Registers the target on every window of this process inside the window, in place of the
    /// target registered there, also on windows claimed before (their owner may have put its
    /// own back). Call again whenever windows may have appeared inside.
    void claim_inner_windows();

private:
    HWND window_;
    webview::ComPtr<IDropTarget> target_;
    /// Where the target is registered.
    std::vector<HWND> registered_on_;
};

} // namespace quillarby::desktop::windows_host
