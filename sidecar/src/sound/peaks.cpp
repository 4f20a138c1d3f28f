/*
 * Reduces audio to a limited number of points per channel, each the largest absolute sample of its
 * stretch, and converts such values to and from bytes. stored_peak_points() gives a point count
 * for a sound's length, PeakCollector fills the points from buffers fed in playing order, and
 * reduce_peaks() shrinks a finished set further. Values lie channel after channel, not interleaved
 * like the samples.
 */
#include "sound/peaks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace quillarby::sidecar {

namespace {

// At this step the minimum applies up to 24 s of sound (1200 x 0.02) and the maximum is reached at
// 400 s.
constexpr double kSecondsPerPoint = 0.02;
constexpr int kMinPoints = 1200;
constexpr int kMaxPoints = 20000;

static_assert(sizeof(float) == 4);

// Swapping the bytes twice restores them, so packing and unpacking share this function.
std::uint32_t to_little_endian(std::uint32_t bits) {
    if constexpr (std::endian::native == std::endian::big) {
        return ((bits & 0xFFu) << 24) | ((bits & 0xFF00u) << 8) | ((bits >> 8) & 0xFF00u) |
               (bits >> 24);
    }
    return bits;
}

} // namespace

// Never more points than frames: 10 s at 48000 Hz wants 500 points and gets 1200, while a sound of
// 800 frames gets 800.
int stored_peak_points(std::int64_t frames, int sample_rate) {
    if (frames <= 0 || sample_rate <= 0) {
        return 0;
    }
    const double seconds = static_cast<double>(frames) / sample_rate;
    const auto wanted = static_cast<std::int64_t>(std::ceil(seconds / kSecondsPerPoint));
    const auto clamped = std::clamp<std::int64_t>(wanted, kMinPoints, kMaxPoints);
    return static_cast<int>(std::min(clamped, frames));
}

// The total is kept at 1 or more because add() divides by it.
PeakCollector::PeakCollector(int channels, int points, std::int64_t total_frames)
    : total_frames_(std::max<std::int64_t>(total_frames, 1)) {
    peaks_.channels = channels;
    peaks_.points = points;
    peaks_.values.assign(static_cast<std::size_t>(channels) * static_cast<std::size_t>(points),
                         0.0f);
}

void PeakCollector::add(const float* interleaved, std::size_t frames) {
    const int channels = peaks_.channels;
    const std::int64_t points = peaks_.points;
    if (points == 0 || channels == 0) {
        seen_frames_ += static_cast<std::int64_t>(frames);
        return;
    }
    float* values = peaks_.values.data();
    std::size_t frame = 0;
    while (frame < frames) {
        const std::int64_t index = seen_frames_ + static_cast<std::int64_t>(frame);
        // With 10 frames and 4 points, the points start at frames 0, 3, 5 and 8. next_start is
        // rounded up to match: for point 0 it is 10 / 4 = 2, plus 1 for the remainder.
        // seen_frames_ carries the position over, so buffers may end anywhere within a point.
        const std::int64_t point = std::min(index * points / total_frames_, points - 1);
        // Frames up to the next point's first frame all land in this point.
        const std::int64_t next_start = (point + 1) * total_frames_ / points +
                                        ((point + 1) * total_frames_ % points != 0 ? 1 : 0);
        // The last point has no end, so frames beyond the announced total still count in it.
        const std::int64_t run_end =
            point == points - 1 ? std::numeric_limits<std::int64_t>::max() : next_start;
        const std::size_t run = static_cast<std::size_t>(
            std::min<std::int64_t>(run_end - index, static_cast<std::int64_t>(frames - frame)));
        for (int channel = 0; channel < channels; ++channel) {
            float peak = values[channel * points + point];
            const float* sample = interleaved + frame * channels + channel;
            for (std::size_t i = 0; i < run; ++i, sample += channels) {
                // A NaN sample compares false and leaves the peak as it was.
                peak = std::max(peak, std::fabs(*sample));
            }
            values[channel * points + point] = peak;
        }
        frame += std::max<std::size_t>(run, 1);
    }
    seen_frames_ += static_cast<std::int64_t>(frames);
}

// Taking the maximum of maxima keeps the loudest value. Going from 10 points to 4 reads the ranges
// 0-1, 2-4, 5-6 and 7-9, which neither overlap nor leave gaps. Asking for more points than there
// are, or for none, returns the peaks unchanged.
Peaks reduce_peaks(const Peaks& peaks, int max_points) {
    if (max_points <= 0 || peaks.points <= max_points) {
        return peaks;
    }
    Peaks reduced;
    reduced.channels = peaks.channels;
    reduced.points = max_points;
    reduced.values.assign(static_cast<std::size_t>(peaks.channels) * max_points, 0.0f);
    const std::int64_t from = peaks.points;
    for (int channel = 0; channel < peaks.channels; ++channel) {
        const float* source = peaks.values.data() + static_cast<std::size_t>(channel) * from;
        float* target = reduced.values.data() + static_cast<std::size_t>(channel) * max_points;
        for (std::int64_t point = 0; point < max_points; ++point) {
            const std::int64_t begin = point * from / max_points;
            const std::int64_t end = std::max(begin + 1, (point + 1) * from / max_points);
            target[point] = *std::max_element(source + begin, source + end);
        }
    }
    return reduced;
}

// The bytes carry no channel or point count; a reader has to know both from elsewhere.
std::string pack_float32_le(const std::vector<float>& values) {
    std::string bytes(values.size() * 4, '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::uint32_t bits = to_little_endian(std::bit_cast<std::uint32_t>(values[i]));
        std::memcpy(bytes.data() + i * 4, &bits, 4);
    }
    return bytes;
}

// One to three bytes left over at the end are ignored: 10 bytes give 2 values.
std::vector<float> unpack_float32_le(std::string_view bytes) {
    std::vector<float> values(bytes.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, bytes.data() + i * 4, 4);
        values[i] = std::bit_cast<float>(to_little_endian(bits));
    }
    return values;
}

} // namespace quillarby::sidecar
