/*
 * Judges captured frames from a sparse sample of their pixels, for blankness and for change
 * between two frames. Both tests step through the bytes at a fixed stride that is a multiple of
 * four, so a sample starts at a pixel's blue byte and its fourth byte plays no part. The agreement
 * test checks the sizes first and then relies on the sampled comparison.
 */
#include "frame_analysis.h"

#include <algorithm>
#include <cstdlib>

namespace quillarby::plugin_host {
namespace {

constexpr std::size_t blank_sample_stride = 68;
constexpr std::size_t change_sample_stride = 92;
constexpr int blank_mean_spread = 12;
constexpr int changed_distance = 24;

} // namespace

bool is_blank_frame(const CapturedFrame& frame) {
    const auto& bytes = frame.pixels;
    int lowest = 255;
    int highest = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += blank_sample_stride) {
        if (offset + 2 >= bytes.size()) {
            break;
        }
        const int mean = (bytes[offset] + bytes[offset + 1] + bytes[offset + 2]) / 3;
        lowest = std::min(lowest, mean);
        highest = std::max(highest, mean);
    }
    // A frame without bytes keeps the start values, so the spread is 0 - 255 = -255 and it counts
    // as blank.
    return highest - lowest <= blank_mean_spread;
}

SampleComparison compare_frames(const CapturedFrame& earlier, const CapturedFrame& later) {
    SampleComparison comparison;
    const auto& a = earlier.pixels;
    const auto& b = later.pixels;
    const std::size_t limit = std::min(a.size(), b.size());
    for (std::size_t offset = 0; offset < a.size(); offset += change_sample_stride) {
        ++comparison.samples;
        // A sample that reaches past the shorter buffer counts as changed instead of being read.
        if (offset + 2 >= limit) {
            ++comparison.changed;
            continue;
        }
        const int distance = std::abs(a[offset] - b[offset]) +
                             std::abs(a[offset + 1] - b[offset + 1]) +
                             std::abs(a[offset + 2] - b[offset + 2]);
        if (distance > changed_distance) {
            ++comparison.changed;
        }
    }
    return comparison;
}

// One changed sample in 100 is already too many, since 1 * 100 < 100 is false.
bool frames_agree(const CapturedFrame& earlier, const CapturedFrame& later) {
    return earlier.has_pixels() && later.has_pixels() && earlier.width == later.width &&
           earlier.height == later.height && compare_frames(earlier, later).stable();
}

} // namespace quillarby::plugin_host
