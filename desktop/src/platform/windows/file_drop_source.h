#pragma once
// The source side of a drag of files: the drop happens when the left button is released, and
// Escape cancels; the system's cursors show the effect.

#include "webview/com_ptr.h"

#include <oleidl.h>

namespace quillarby::desktop::windows_host {

/// A drop source holding one reference for the caller.
webview::ComPtr<IDropSource> make_file_drop_source();

/// What the drop source answers for the given state (pure, so that it can be checked apart).
HRESULT continue_drag_answer(BOOL escape_pressed, DWORD key_state);

} // namespace quillarby::desktop::windows_host
