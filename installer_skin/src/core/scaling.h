#pragma once
// Logical pixels of the 600 x 500 window turned into device pixels.

namespace quillarby::skin {

// Main window DPI / 96, as a 32-bit float.
float scale_from_dpi(unsigned dpi);

// v times the scale, computed in float and rounded half away from zero.
int scale_px(int v, float scale);

} // namespace quillarby::skin
