/*
 * Turns a progress bar's position into a percentage, and a percentage into a track width.
 */
#include "progress.h"

namespace quillarby::skin {

int progress_percent(int position, int low, int high) {
    if (high <= low) {
        return 0;
    }
    // Double arithmetic keeps the differences and the product from overflowing int. Position 1 in
    // 0..3 gives 33.3, returned as 33.
    const double ratio =
        (static_cast<double>(position) - low) * 100.0 / (static_cast<double>(high) - low);
    if (ratio > 100.0) {
        return 100;
    }
    if (ratio < 0.0) {
        return 0;
    }
    return static_cast<int>(ratio);
}

int progress_fill_width(int percent) {
    // Takes percent as 0..100 without checking: 33 gives 17688 / 100, so 176.
    return percent * kProgressTrackWidth / 100;
}

} // namespace quillarby::skin
