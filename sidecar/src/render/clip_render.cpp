/*
 * Turns a source sound and a set of options into a new WAV file. The request is checked first,
 * channels and then range, so a bad one fails before any file is created. The range is then copied
 * in chunks: read interleaved, reordered or averaged frame by frame, and written to a ".partial"
 * file. That file is closed, renamed and only then marked as kept; on an earlier return its guard
 * object deletes it.
 */
#include "render/clip_render.h"

#include "sound/sound_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <sndfile.h>
#include <system_error>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

// Bounds the memory of a render: the buffers hold one chunk however long the range is.
constexpr sf_count_t kChunkFrames = 16384;
/// A range end may pass the last frame by this much (the page's seconds are rounded).
constexpr double kEndToleranceFrames = 0.5;
constexpr std::size_t kMaxStemBytes = 96;

RenderFailure failure(RenderFailure::Kind kind, std::string message) {
    return {kind, std::move(message)};
}

/// The output's sample format: the source's own for WAV sources, else 32-bit float.
int output_format(const SF_INFO& source) {
    const int subtype = source.format & SF_FORMAT_SUBMASK;
    const bool wav = (source.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
    constexpr std::array kKept = {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32,
                                  SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE};
    if (wav && std::find(kKept.begin(), kKept.end(), subtype) != kKept.end()) {
        return SF_FORMAT_WAV | subtype;
    }
    // A FLAC source ends here whatever its bit depth, as does a WAV with a sample format outside
    // the list, such as mu-law.
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

/// At most kMaxStemBytes of the stem, cut before a UTF-8 continuation byte.
std::string short_stem(const fs::path& source) {
    std::string stem = source.stem().string();
    if (stem.size() > kMaxStemBytes) {
        // stem[cut] is the first byte dropped. If a two-byte character sits at bytes 95 and 96,
        // byte 96 is a continuation, so cut moves to 95 and the whole character goes.
        std::size_t cut = kMaxStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        stem.resize(cut);
    }
    return stem.empty() ? std::string("clip") : stem;
}

std::string random_hex(std::size_t digits) {
    // One generator for each thread, seeded on first use, so renders running in parallel share no
    // state and need no lock.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < digits; ++i) {
        text.push_back(kHex[generator() % 16]);
    }
    return text;
}

// Channels are named from 1 though the options count from 0: "kick.flac" with channels 0 and 2 and
// mono gives "kick-ch1+3-mono-", eight random hex digits and ".wav". A start or an end alone is
// enough for "-sel".
std::string clip_name(const fs::path& source, const std::vector<int>& channels,
                      const RenderOptions& options) {
    std::string name = short_stem(source);
    if (!channels.empty()) {
        name += "-ch";
        for (std::size_t i = 0; i < channels.size(); ++i) {
            name += (i == 0 ? "" : "+") + std::to_string(channels[i] + 1);
        }
    }
    if (options.start_seconds || options.end_seconds) {
        name += "-sel";
    }
    if (options.mono) {
        name += "-mono";
    }
    if (options.reverse) {
        name += "-rev";
    }
    return name + "-" + random_hex(8) + ".wav";
}

using OutputFile = std::unique_ptr<SNDFILE, SndfileCloser>;

/// Removes the temporary file unless it was kept.
class PartialFile {
public:
    explicit PartialFile(fs::path path) : path_(std::move(path)) {}
    ~PartialFile() {
        if (!kept_) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    const fs::path& path() const { return path_; }
    // To be called only once the file has been renamed; until then every return relies on the
    // destructor to clean up.
    void keep() { kept_ = true; }

private:
    fs::path path_;
    bool kept_ = false;
};

} // namespace

std::variant<RenderedClip, RenderFailure>
render_clip(const fs::path& source, const fs::path& folder, const RenderOptions& options) {
    return render_clip(SoundFile::open(source), source, folder, options);
}

std::variant<RenderedClip, RenderFailure> render_clip(std::variant<SoundFile, std::string> opened,
                                                      const fs::path& source,
                                                      const fs::path& folder,
                                                      const RenderOptions& options) {
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return failure(RenderFailure::Kind::Unreadable,
                       "The audio file cannot be read: " + *reason);
    }
    // Refers into the by-value parameter, which lives until the function returns, so the handle
    // stays open for the whole copy.
    const SoundFile& input = std::get<SoundFile>(opened);
    const SF_INFO& info = input.info();

    // Channels: distinct, ascending, each one the sound has.
    const std::set<int> chosen(options.channels.begin(), options.channels.end());
    for (const int channel : chosen) {
        if (channel < 0 || channel >= info.channels) {
            return failure(RenderFailure::Kind::BadChannels,
                           "The sound has no channel " + std::to_string(channel) + " (it has " +
                               std::to_string(info.channels) + ").");
        }
    }
    std::vector<int> picked(chosen.begin(), chosen.end());
    // Holds the channels as requested, before an empty choice is widened to all of them, so a
    // render of the whole sound gets no "-ch" part in its name.
    const std::vector<int> named = picked;
    if (picked.empty()) {
        for (int channel = 0; channel < info.channels; ++channel) {
            picked.push_back(channel);
        }
    }

    // Tested apart from the range, since a sound without frames has no valid range to suggest in
    // the message.
    if (info.frames <= 0) {
        return failure(RenderFailure::Kind::BadRange, "The sound holds no audio.");
    }
    // Range in frames.
    const double rate = info.samplerate;
    const double duration = static_cast<double>(info.frames) / rate;
    const double start = options.start_seconds.value_or(0.0);
    const double end = options.end_seconds.value_or(duration);
    // The finite tests are needed because each comparison with NaN is false, so a NaN would pass
    // the others. With 44099 frames, an end at frame 44099.5 is still accepted; it rounds to 44100
    // and the minimum below brings it back to 44099.
    if (!std::isfinite(start) || !std::isfinite(end) || start < 0.0 ||
        end * rate > static_cast<double>(info.frames) + kEndToleranceFrames || end <= start) {
        char limit[32];
        std::snprintf(limit, sizeof(limit), "%.3f", duration);
        return failure(RenderFailure::Kind::BadRange, std::string("The range must lie within the "
                                                                  "sound (0 to ") +
                                                          limit + " s) and end after it starts.");
    }
    const auto first = static_cast<sf_count_t>(std::llround(start * rate));
    const auto last =
        std::min<sf_count_t>(static_cast<sf_count_t>(std::llround(end * rate)), info.frames);
    // Rounding can empty a range that passed the test above: a start at frame 1.2 and an end at
    // frame 1.4 both become frame 1.
    if (last <= first) {
        return failure(RenderFailure::Kind::BadRange, "The range holds no samples.");
    }

    const int out_channels = options.mono ? 1 : static_cast<int>(picked.size());
    SF_INFO out_info{};
    out_info.samplerate = info.samplerate;
    out_info.channels = out_channels;
    out_info.format = output_format(info);

    const fs::path final_path = folder / clip_name(source, named, options);
    // Declared before the output handle, so on an early return the handle is destroyed first and
    // the file is closed before it is removed.
    PartialFile partial(fs::path(final_path).concat(".partial"));
    OutputFile output(sf_open(partial.path().c_str(), SFM_WRITE, &out_info));
    if (!output) {
        return failure(RenderFailure::Kind::WriteFailed,
                       std::string("The clip cannot be written: ") + sf_strerror(nullptr));
    }
    // Integer outputs clip loud samples instead of wrapping them around.
    sf_command(output.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    std::vector<float> in_buffer(static_cast<std::size_t>(kChunkFrames) * info.channels);
    std::vector<float> out_buffer(static_cast<std::size_t>(kChunkFrames) * out_channels);
    sf_count_t done = 0;
    const sf_count_t total = last - first;
    while (done < total) {
        const sf_count_t count = std::min(kChunkFrames, total - done);
        // Reversed, the chunks are taken from the end of the range backwards.
        const sf_count_t at = options.reverse ? last - done - count : first + done;
        // The position is set for each chunk because reversed chunks do not follow one another in
        // the source. For 20000 frames reversed from 0, the first chunk reads 16384 frames at 3616
        // and the second reads 3616 frames at 0. A short read fails the render, so no clip comes
        // out shorter than its range.
        if (sf_seek(input.handle(), at, SEEK_SET) < 0 ||
            sf_readf_float(input.handle(), in_buffer.data(), count) != count) {
            return failure(RenderFailure::Kind::Unreadable,
                           "The audio file could not be read to the end of the range.");
        }
        for (sf_count_t frame = 0; frame < count; ++frame) {
            // Reversal needs both steps: the chunks run backwards, and the frames within each
            // chunk are mirrored here.
            const sf_count_t from = options.reverse ? count - 1 - frame : frame;
            const float* in = &in_buffer[static_cast<std::size_t>(from) * info.channels];
            float* out = &out_buffer[static_cast<std::size_t>(frame) * out_channels];
            if (options.mono) {
                float sum = 0.0F;
                for (const int channel : picked) {
                    sum += in[channel];
                }
                // Divided by the number of picked channels, so the mix is never louder than the
                // loudest of them: 0.8 and 0.4 give 0.6.
                out[0] = sum / static_cast<float>(picked.size());
            } else {
                for (std::size_t i = 0; i < picked.size(); ++i) {
                    out[i] = in[picked[i]];
                }
            }
        }
        if (sf_writef_float(output.get(), out_buffer.data(), count) != count) {
            return failure(RenderFailure::Kind::WriteFailed,
                           std::string("The clip could not be written: ") +
                               sf_strerror(output.get()));
        }
        done += count;
    }
    // release() gives up ownership first, so the smart pointer does not close the handle again.
    // The result counts because closing can still write data, and it must come before the rename
    // so that the final name only ever shows a finished file.
    if (sf_close(output.release()) != 0) {
        return failure(RenderFailure::Kind::WriteFailed, "The clip could not be finished.");
    }
    std::error_code error;
    // Both names lie in the same folder, so the file is renamed in place and not copied.
    fs::rename(partial.path(), final_path, error);
    if (error) {
        return failure(RenderFailure::Kind::WriteFailed,
                       "The clip could not be named: " + error.message());
    }
    partial.keep();
    return RenderedClip{final_path, static_cast<double>(total) / rate, out_channels, total};
}

} // namespace quillarby::sidecar
