#pragma once
// Files dragged out of a window with OLE drag and drop: the files go as "CF_HDROP" with the copy
// effect only. The drag has been dropped when a receiver took the files (a drop onto the
// program's own window counts too); Escape, or a release where nothing takes files, cancels it.
// The drag runs modally on the UI thread: `done` is called before `start_drag` returns. One drag
// at a time. The page's picture is not shown; the system's cursors are.

#include "drag_out.h"
#include "window_handle_lookup.h"

namespace quillarby::desktop::windows_host {

class Win32DragOut final : public DragOutSource {
public:
    explicit Win32DragOut(WindowHandleLookup windows) : windows_(std::move(windows)) {}

    void start_drag(std::string_view label, DragOutRequest request, Done done) override;

private:
    Result<DragOutEnd> run_drag(const DragOutRequest& request);

    WindowHandleLookup windows_;
    bool dragging_ = false;
};

/// How a finished `DoDragDrop` reads: dropped only when it ended in a drop that a receiver took.
Result<DragOutResult> drag_result(HRESULT outcome, DWORD effect);

} // namespace quillarby::desktop::windows_host
