#pragma once

#include "captured_frame.h"

#include <string>

namespace quillarby::plugin_host {

// Encodes the frame as a 32-bit BGRA PNG with the imaging component's encoder. COM must be
// initialised on the thread. Throws Failure "png_unavailable", "output_unwritable" or
// "png_failed".
void write_png(const CapturedFrame& frame, const std::u16string& path);

} // namespace quillarby::plugin_host
