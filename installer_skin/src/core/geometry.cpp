/*
 * Tests a client-area point against the scaled drag strip, far edges excluded.
 */
#include "geometry.h"

#include "scaling.h"

namespace quillarby::skin {

bool in_drag_strip(int x, int y, float scale) {
    return y < scale_px(kTitleBarHeight, scale) && x < scale_px(kDragStripWidth, scale);
}

} // namespace quillarby::skin
