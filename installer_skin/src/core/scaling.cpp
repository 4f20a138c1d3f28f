/*
 * Converts a DPI to a scale and logical lengths to device pixels.
 */
#include "scaling.h"

#include <cmath>

namespace quillarby::skin {

float scale_from_dpi(unsigned dpi) {
    return static_cast<float>(dpi) / 96.0f;
}

int scale_px(int v, float scale) {
    // At 144 DPI the scale is 1.5, so 5 becomes 7.5 and then 8, and -5 becomes -8.
    return static_cast<int>(std::roundf(static_cast<float>(v) * scale));
}

} // namespace quillarby::skin
