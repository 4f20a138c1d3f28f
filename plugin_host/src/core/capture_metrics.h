#pragma once

#include <cstdint>

namespace quillarby::plugin_host {

// The capture loop's counters, reported in every final result. Only the capture loop writes
// them; an enumeration run leaves them at 0 and false.
struct CaptureMetrics {
    std::int32_t frames = 0;
    std::int32_t readableFrames = 0;
    std::int32_t nonblankFrames = 0;
    std::int32_t maxStable = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t earlyStableMs = 0;
    bool earlyMatchesFinal = false;
    bool animatedFrame = false;
};

} // namespace quillarby::plugin_host
