#pragma once
// Waveform peaks: the largest absolute sample value per point and channel, channel-major (all
// points of channel 0, then channel 1, …), as the waveform answers carry them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

struct Peaks {
    int channels = 0;
    /// Points per channel.
    int points = 0;
    /// channels × points values in 0..1 (values past full scale are kept as they are).
    std::vector<float> values;
};

/// The number of points kept for a sound: one per 20 ms, at least 1200 and at most 20000 (the
/// most a page asks for), but never more than the sound has frames.
int stored_peak_points(std::int64_t frames, int sample_rate);

/// Collects peaks from interleaved frames as they are read; `total_frames` fixes which point a
/// frame belongs to (frames past it count towards the last point).
class PeakCollector {
public:
    PeakCollector(int channels, int points, std::int64_t total_frames);
    void add(const float* interleaved, std::size_t frames);
    Peaks take() { return std::move(peaks_); }

private:
    Peaks peaks_;
    std::int64_t total_frames_;
    std::int64_t seen_frames_ = 0;
};

/// At most `max_points` points per channel: each output point is the largest of the points it
/// covers. Peaks with no more points than that come back unchanged.
Peaks reduce_peaks(const Peaks& peaks, int max_points);

/// The values as little-endian float32 bytes, in their order.
std::string pack_float32_le(const std::vector<float>& values);
/// The reverse of pack_float32_le; a trailing partial value is dropped.
std::vector<float> unpack_float32_le(std::string_view bytes);

} // namespace quillarby::sidecar
