/*
 * Runs an OLE drag of files from start to finish inside one call. `start_drag` turns away requests
 * it cannot serve and turns standard exceptions into failures, `run_drag` builds the data and
 * source objects and blocks in `DoDragDrop`, and `drag_result` reads the outcome.
 */
#include "win32_drag_out.h"

#include "file_drop_data.h"
#include "file_drop_source.h"
#include "ole_scope.h"
#include "win32_error_text.h"

#include <exception>
#include <ole2.h>

namespace quillarby::desktop::windows_host {

Result<DragOutResult> drag_result(HRESULT outcome, DWORD effect) {
    if (outcome == DRAGDROP_S_DROP) {
        // A drop can end with no effect when the receiver took nothing, which counts as cancelled.
        return effect != DROPEFFECT_NONE ? DragOutResult::dropped : DragOutResult::cancelled;
    }
    if (outcome == DRAGDROP_S_CANCEL) {
        return DragOutResult::cancelled;
    }
    return failure("Unable to drag the files: " +
                   win32_error_text(static_cast<std::uint32_t>(outcome)));
}

Result<DragOutEnd> Win32DragOut::run_drag(const DragOutRequest& request) {
    // Declared first, so the scope is left only after the data and source objects below have been
    // released.
    auto ole = OleScope::enter("start the drag");
    if (!ole) {
        return failure(ole.error());
    }
    auto block = make_hdrop_block(request.paths);
    if (!block) {
        return failure(block.error());
    }
    const auto data = make_file_drop_data(std::move(*block));
    const auto source = make_file_drop_source();
    if (!data || !source) {
        return failure("Unable to start the drag: out of memory");
    }
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT outcome = DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY, &effect);
    auto result = drag_result(outcome, effect);
    if (!result) {
        return failure(result.error());
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    return DragOutEnd{*result, PhysicalPosition{cursor.x, cursor.y}};
}

void Win32DragOut::start_drag(std::string_view label, DragOutRequest request, Done done) {
    // `DoDragDrop` runs its own message loop, so a second request can arrive on this thread while
    // the first is still blocked.
    if (dragging_) {
        done(failure("A drag of files is already running"));
        return;
    }
    if (!windows_ || windows_(label) == nullptr) {
        done(failure("The window " + std::string(label) + " no longer exists"));
        return;
    }
    dragging_ = true;
    Result<DragOutEnd> end = failure("Unable to drag the files");
    try {
        end = run_drag(request);
    } catch (const std::exception& error) {
        end = failure(std::string("Unable to drag the files: ") + error.what());
    }
    // Cleared before `done` runs, so that `done` may itself start another drag.
    dragging_ = false;
    done(std::move(end));
}

} // namespace quillarby::desktop::windows_host
