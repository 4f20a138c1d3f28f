/*
 * Reads the used range of each source into memory, sums the ranges into one interleaved float
 * buffer, lowers the whole buffer if it peaks too high, and writes it out. Reading finishes before
 * mixing starts, because the output's rate, channel count and length depend on all the clips.
 * Failures travel as text in the variants, and the first source that fails ends the render. The
 * reported peak and first audible moment describe the buffer after any reduction, which is what
 * the file holds.
 */
#include "compositions/composition_mix.h"

#include "sound/sound_file.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sndfile.h>
#include <system_error>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

constexpr double kAudibleLevel = 0.001; // -60 dBFS
// Lowest level reported, which also stands in for the logarithm of 0 on a silent mix.
constexpr double kSilenceDbfs = -120.0;

/// One source's used part, read as float frames.
struct SourcePart {
    int rate = 0;
    int channels = 0;
    // Interleaved: channel c of frame f is at f * channels + c, with frame 0 at the clip's
    // `source_in`.
    std::vector<float> frames;
};

std::variant<SourcePart, std::string> read_part(const MixClip& clip, const PathGuard* guard) {
    auto opened = guard ? SoundFile::open_opened(open_allowed_file(*guard, clip.file))
                        : SoundFile::open(clip.file);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return "The audio file cannot be read: " + *reason;
    }
    const SoundFile& input = std::get<SoundFile>(opened);
    const SF_INFO& info = input.info();
    // Both ends are kept inside the file, so a clip that reaches past the end gives a shorter
    // part. At 48000 Hz, a `source_out` of 10 s in an 8 s file stops at frame 384000, and the rest
    // is mixed as silence.
    const auto first =
        std::clamp<sf_count_t>(std::llround(clip.source_in * info.samplerate), 0, info.frames);
    const auto last =
        std::clamp<sf_count_t>(std::llround(clip.source_out * info.samplerate), first, info.frames);
    SourcePart part{info.samplerate, info.channels, {}};
    part.frames.resize(static_cast<std::size_t>(last - first) * info.channels);
    // An empty range is valid and skips the read. For other ranges a short read fails the clip, so
    // a truncated source is not mixed as if it were whole.
    if (last > first &&
        (sf_seek(input.handle(), first, SEEK_SET) < 0 ||
         sf_readf_float(input.handle(), part.frames.data(), last - first) != last - first)) {
        return std::string("The audio file could not be read to the end of the clip.");
    }
    return part;
}

/// The part's channel `channel` at fractional frame `at` (linear between frames).
float sample_at(const SourcePart& part, double at, int channel) {
    const auto count = static_cast<std::int64_t>(part.frames.size() / part.channels);
    const auto below = static_cast<std::int64_t>(std::floor(at));
    if (below < 0 || below >= count) {
        return 0.0F;
    }
    // A mono part supplies its one channel to both sides of a stereo mix.
    const int from = std::min(channel, part.channels - 1);
    const float a = part.frames[static_cast<std::size_t>(below * part.channels + from)];
    const float b = below + 1 < count
                        ? part.frames[static_cast<std::size_t>((below + 1) * part.channels + from)]
                        : 0.0F;
    // At position 10.25, with 0.4 in frame 10 and 0.8 in frame 11, the result is 0.5. Past the
    // last frame the neighbour counts as 0.
    const auto fraction = static_cast<float>(at - static_cast<double>(below));
    return a + (b - a) * fraction;
}

// Times are in seconds from the clip's start. Overlapping fades multiply: in a 1 s clip with both
// fades 0.8 s long, the gain at 0.5 s is 0.625 * 0.625, about 0.39. A fade of 0 is skipped, which
// also avoids dividing by it.
double fade_gain(double t, double length, double fade_in, double fade_out) {
    double gain = 1.0;
    if (fade_in > 0.0 && t < fade_in) {
        gain *= t / fade_in;
    }
    if (fade_out > 0.0 && length - t < fade_out) {
        gain *= std::max(0.0, length - t) / fade_out;
    }
    return gain;
}

// Writes to the output name with ".partial" appended, then renames it, so an incomplete mix never
// stands under the final name. The inner scope closes the file before the rename, since closing is
// what completes the WAV header. The caller fills in the figures of the returned mix.
std::variant<RenderedMix, std::string> write_mix(const std::vector<float>& buffer, int rate,
                                                 int channels, const fs::path& output) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const fs::path partial = fs::path(output).concat(".partial");
    {
        std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(partial.c_str(), SFM_WRITE, &info));
        if (!file) {
            return std::string("The mix cannot be written: ") + sf_strerror(nullptr);
        }
        const auto frames = static_cast<sf_count_t>(buffer.size() / channels);
        if (sf_writef_float(file.get(), buffer.data(), frames) != frames) {
            file.reset();
            std::error_code ignored;
            fs::remove(partial, ignored);
            return std::string("The mix could not be written completely.");
        }
    }
    std::error_code error;
    fs::rename(partial, output, error);
    if (error) {
        fs::remove(partial, error);
        return std::string("The mix cannot be stored: ") + error.message();
    }
    return RenderedMix{output};
}

} // namespace

std::variant<RenderedMix, std::string> render_composition_mix(const std::vector<MixClip>& clips,
                                                              const fs::path& output,
                                                              const PathGuard* guard) {
    std::vector<SourcePart> parts;
    int rate = 0;
    int channels = 1;
    double end_seconds = 0.0;
    for (const auto& clip : clips) {
        auto part = read_part(clip, guard);
        if (auto* reason = std::get_if<std::string>(&part)) {
            return *reason;
        }
        parts.push_back(std::move(std::get<SourcePart>(part)));
        rate = std::max(rate, parts.back().rate);
        // Mono unless some source has two or more channels. Channels beyond the second are not
        // mixed.
        channels = std::max(channels, std::min(parts.back().channels, 2));
        // Uses the requested length, not the frames actually read, so a source that runs out early
        // still keeps its place on the timeline.
        end_seconds = std::max(end_seconds, std::max(0.0, clip.start_seconds) +
                                                (clip.source_out - clip.source_in));
    }
    if (parts.empty() || rate <= 0) {
        return std::string("There is no clip to mix.");
    }
    // Checked before the buffer is sized, as 600 s of stereo at 48000 Hz already takes 57.6
    // million floats.
    if (end_seconds > kMaxMixSeconds) {
        return std::string("The composition is too long to mix.");
    }
    // Rounded up so a fraction of a frame at the end has room. The buffer holds at least one frame
    // even when the length is 0.
    const auto total = static_cast<std::size_t>(std::ceil(end_seconds * rate));
    std::vector<float> buffer(std::max<std::size_t>(total, 1) * channels, 0.0F);

    for (std::size_t i = 0; i < clips.size(); ++i) {
        const MixClip& clip = clips[i];
        const SourcePart& part = parts[i];
        const double length = clip.source_out - clip.source_in;
        const double gain = std::pow(10.0, clip.gain_db / 20.0);
        const auto offset =
            static_cast<std::size_t>(std::llround(std::max(0.0, clip.start_seconds) * rate));
        const auto frames = static_cast<std::size_t>(std::llround(length * rate));
        // Source frames per output frame: a 44100 Hz source in a 48000 Hz mix advances 0.91875
        // each time, so output frame 48000 reads source frame 44100.
        const double step = static_cast<double>(part.rate) / rate;
        // Offset and length are rounded separately and can together pass the rounded-up total, so
        // the second condition keeps writes inside the buffer.
        for (std::size_t frame = 0; frame < frames && offset + frame < total; ++frame) {
            const double t = static_cast<double>(frame) / rate;
            const double level =
                gain * fade_gain(t, length, clip.fade_in_ms / 1000.0, clip.fade_out_ms / 1000.0);
            for (int channel = 0; channel < channels; ++channel) {
                // Overlapping clips add up and may pass 1.0. The float buffer keeps such values
                // intact until the peak is measured.
                buffer[(offset + frame) * channels + channel] +=
                    static_cast<float>(level * sample_at(part, frame * step, channel));
            }
        }
    }

    float peak = 0.0F;
    for (const float sample : buffer) {
        peak = std::max(peak, std::fabs(sample));
    }
    const double limit = std::pow(10.0, kMixPeakLimitDbfs / 20.0);
    double reduction_db = 0.0;
    // The limit of -1 dBFS is about 0.891. A peak of 1.7825 gives a scale of about 0.49995,
    // reported as a reduction of about 6.02 dB. One factor for all samples keeps the balance
    // between clips.
    if (peak > limit) {
        // A hair under the limit, so rounding to float never lands above it.
        const double scale = limit / peak * 0.9999;
        for (float& sample : buffer) {
            sample = static_cast<float>(sample * scale);
        }
        reduction_db = -20.0 * std::log10(scale);
        peak = static_cast<float>(peak * scale);
    }
    double first_audible = 0.0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (std::fabs(buffer[i]) >= kAudibleLevel) {
            // Integer division turns a sample index into its frame: index 7 in a stereo buffer is
            // frame 3.
            first_audible = static_cast<double>(i / channels) / rate;
            break;
        }
    }
    auto written = write_mix(buffer, rate, channels, output);
    if (auto* mix = std::get_if<RenderedMix>(&written)) {
        mix->duration_seconds = static_cast<double>(buffer.size() / channels) / rate;
        mix->peak_dbfs =
            peak > 0.0F ? std::max(kSilenceDbfs, 20.0 * std::log10(peak)) : kSilenceDbfs;
        mix->reduction_db = reduction_db;
        mix->first_audible_seconds = first_audible;
    }
    return written;
}

} // namespace quillarby::sidecar
