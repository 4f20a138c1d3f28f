#pragma once

#include "captured_frame.h"

#include <windows.h>

namespace quillarby::plugin_host {

// Prints the window's client area into a top-down 32-bit DIB and returns it as a frame; the
// pixels stay empty when the print fails. Throws Failure "invalid_dimensions" or
// "capture_unavailable".
CapturedFrame grab_frame(HWND window);

} // namespace quillarby::plugin_host
