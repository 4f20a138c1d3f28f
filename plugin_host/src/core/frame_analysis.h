#pragma once

#include "captured_frame.h"

#include <cstdint>

namespace quillarby::plugin_host {

// Sampled tests of the capture loop; they never read every pixel of a large frame.

// Blank: over every 17th pixel (byte offsets 0, 68, 136, ...), the truncated mean of blue, green
// and red varies by 12 or less.
bool is_blank_frame(const CapturedFrame& frame);

struct SampleComparison {
    std::uint64_t samples = 0;
    std::uint64_t changed = 0;

    bool stable() const { return changed * 100 < samples; }
    bool near() const { return changed * 100 < samples * 5; }
};

// Compares two frames of equal size at every 23rd pixel of the earlier one (byte offsets 0, 92,
// 184, ...); a sample has changed when |dB| + |dG| + |dR| is greater than 24.
SampleComparison compare_frames(const CapturedFrame& earlier, const CapturedFrame& later);

// True when both frames hold pixels of the same size and fewer than 1 % of the samples changed.
bool frames_agree(const CapturedFrame& earlier, const CapturedFrame& later);

} // namespace quillarby::plugin_host
