/*
 * Decodes an audio file once, block by block, and feeds each block to both the peak collector and
 * the loudness meter, so neither needs a second pass. Format, tags and channel labels are read
 * first through the open libsndfile handle; frame count, duration, peaks and loudness are settled
 * after the last block. The result is either the filled analysis or a failure with its reason.
 * Loudness and peak level may stay unset in a successful analysis.
 */
#include "sound/audio_analysis.h"

#include "sound/sound_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ebur128.h>
#include <memory>
#include <sndfile.h>

namespace quillarby::sidecar {

namespace {

constexpr sf_count_t kAnalysisBlockFrames = 8192;

// Lets the unique_ptr free the meter. ebur128_destroy wants the address of the pointer because it
// also sets it to null, which here touches only the local parameter.
struct Ebur128Closer {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using Ebur128Handle = std::unique_ptr<ebur128_state, Ebur128Closer>;

std::string major_format_name(int format) {
    // Only the container bits are compared; the bits for sample encoding and byte order are masked
    // off first.
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        return "WAV";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_AU:
        return "AU";
    case SF_FORMAT_W64:
        return "W64";
    case SF_FORMAT_RF64:
        return "RF64";
    case SF_FORMAT_CAF:
        return "CAF";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_OGG:
        return "OGG";
    case SF_FORMAT_MPEG:
        return "MP3";
    default: {
        // For a container not named above, libsndfile is asked for its usual extension, which is
        // put in upper case. When the lookup fails, the name falls back to AUDIO.
        SF_FORMAT_INFO info{};
        info.format = format & SF_FORMAT_TYPEMASK;
        if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 &&
            info.extension != nullptr) {
            std::string name = info.extension;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            return name;
        }
        return "AUDIO";
    }
    }
}

struct SampleFormat {
    const char* name;
    std::optional<int> bits;
};

// Lossy encodings have no fixed sample width and so carry no bit count. ALAC is compressed too,
// but lossless, so it keeps the width of its source samples.
SampleFormat sample_format_of(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
        return {"PCM_S8", 8};
    case SF_FORMAT_PCM_U8:
        return {"PCM_U8", 8};
    case SF_FORMAT_PCM_16:
        return {"PCM_16", 16};
    case SF_FORMAT_PCM_24:
        return {"PCM_24", 24};
    case SF_FORMAT_PCM_32:
        return {"PCM_32", 32};
    case SF_FORMAT_FLOAT:
        return {"FLOAT", 32};
    case SF_FORMAT_DOUBLE:
        return {"DOUBLE", 64};
    case SF_FORMAT_ALAC_16:
        return {"ALAC_16", 16};
    case SF_FORMAT_ALAC_20:
        return {"ALAC_20", 20};
    case SF_FORMAT_ALAC_24:
        return {"ALAC_24", 24};
    case SF_FORMAT_ALAC_32:
        return {"ALAC_32", 32};
    case SF_FORMAT_ULAW:
        return {"ULAW", std::nullopt};
    case SF_FORMAT_ALAW:
        return {"ALAW", std::nullopt};
    case SF_FORMAT_VORBIS:
        return {"VORBIS", std::nullopt};
    case SF_FORMAT_OPUS:
        return {"OPUS", std::nullopt};
    case SF_FORMAT_MPEG_LAYER_III:
        return {"MP3", std::nullopt};
    default:
        return {"OTHER", std::nullopt};
    }
}

// A broadcast field filled to its capacity has no terminating zero, so the length is bounded by
// the capacity. Trailing blanks and line ends are then cut, and a text of nothing but those
// becomes empty.
std::string fixed_text(const char* text, std::size_t capacity) {
    std::string value(text, strnlen(text, capacity));
    const auto end = value.find_last_not_of(" \t\r\n");
    value.erase(end == std::string::npos ? 0 : end + 1);
    return value;
}

std::string tag(SNDFILE* file, int which) {
    const char* text = sf_get_string(file, which);
    return text == nullptr ? std::string() : fixed_text(text, 4096);
}

// The general tags are read first, then each non-empty broadcast field replaces its counterpart.
// An empty broadcast field leaves the tag's text in place.
EmbeddedTexts read_texts(SNDFILE* file) {
    EmbeddedTexts texts;
    texts.title = tag(file, SF_STR_TITLE);
    texts.description = tag(file, SF_STR_COMMENT);
    texts.originator = tag(file, SF_STR_ARTIST);
    texts.library = tag(file, SF_STR_ALBUM);
    texts.category = tag(file, SF_STR_GENRE);
    texts.orig_date = tag(file, SF_STR_DATE);
    SF_BROADCAST_INFO broadcast{};
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof(broadcast)) == SF_TRUE) {
        const auto set = [](std::string& field, std::string value) {
            if (!value.empty()) {
                field = std::move(value);
            }
        };
        // The broadcast chunk's description is the library's own; an INFO comment becomes a note.
        std::string description = fixed_text(broadcast.description, sizeof(broadcast.description));
        // This must come before the description is replaced, or the comment would be lost. With
        // the comment "take 2" and the broadcast description "door slam", the note becomes "take
        // 2"; when both texts are equal, no note is made.
        if (!description.empty() && !texts.description.empty() &&
            texts.description != description) {
            texts.note = texts.description;
        }
        set(texts.description, std::move(description));
        set(texts.originator, fixed_text(broadcast.originator, sizeof(broadcast.originator)));
        set(texts.reference,
            fixed_text(broadcast.originator_reference, sizeof(broadcast.originator_reference)));
        set(texts.orig_date,
            fixed_text(broadcast.origination_date, sizeof(broadcast.origination_date)));
    }
    return texts;
}

ChannelLabel label_for_map(int index, int position) {
    switch (position) {
    case SF_CHANNEL_MAP_MONO:
        return {index, "M", "mono"};
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
        return {index, "L", "left"};
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
        return {index, "R", "right"};
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
        return {index, "C", "center"};
    case SF_CHANNEL_MAP_LFE:
        return {index, "LFE", "lfe"};
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
        return {index, "Ls", "surround_left"};
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
        return {index, "Rs", "surround_right"};
    case SF_CHANNEL_MAP_AMBISONIC_B_W:
        return {index, "W", "ambisonic_w"};
    case SF_CHANNEL_MAP_AMBISONIC_B_X:
        return {index, "X", "ambisonic_x"};
    case SF_CHANNEL_MAP_AMBISONIC_B_Y:
        return {index, "Y", "ambisonic_y"};
    case SF_CHANNEL_MAP_AMBISONIC_B_Z:
        return {index, "Z", "ambisonic_z"};
    default:
        // The index counts from zero and the label from one, so index 2 reads "Ch 3".
        return {index, "Ch " + std::to_string(index + 1), "other"};
    }
}

std::vector<ChannelLabel> read_layout(SNDFILE* file, int channels) {
    std::vector<ChannelLabel> layout;
    std::vector<int> map(static_cast<std::size_t>(channels));
    // The command succeeds only when the file has a channel map. Otherwise the labels follow from
    // the channel count alone: mono, left and right, or plain numbers.
    const bool mapped = sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                                   static_cast<int>(map.size() * sizeof(int))) == SF_TRUE;
    for (int index = 0; index < channels; ++index) {
        if (mapped) {
            layout.push_back(label_for_map(index, map[static_cast<std::size_t>(index)]));
        } else if (channels == 1) {
            layout.push_back({0, "M", "mono"});
        } else if (channels == 2) {
            layout.push_back(index == 0 ? ChannelLabel{0, "L", "left"}
                                        : ChannelLabel{1, "R", "right"});
        } else {
            layout.push_back({index, "Ch " + std::to_string(index + 1), "other"});
        }
    }
    return layout;
}

/// A loudness meter for the file's channels, or none when the library refuses the format.
Ebur128Handle loudness_meter(int channels, int sample_rate) {
    Ebur128Handle meter(ebur128_init(static_cast<unsigned>(channels),
                                     static_cast<unsigned long>(sample_rate), EBUR128_MODE_I));
    if (meter && channels > 5) {
        // Channels past the five the standard weighs are not counted.
        for (int channel = 5; channel < channels; ++channel) {
            ebur128_set_channel(meter.get(), static_cast<unsigned>(channel), EBUR128_UNUSED);
        }
    }
    return meter;
}

} // namespace

bool is_audio_extension(const std::filesystem::path& file) {
    static constexpr std::array<std::string_view, 16> kExtensions = {
        ".wav", ".wave", ".bwf", ".aif", ".aiff", ".aifc", ".flac", ".ogg",
        ".oga", ".opus", ".mp3", ".caf", ".w64",  ".rf64", ".au",   ".snd"};
    // The extension includes its dot and is put in lower case to match the list, so "Door.WAV" is
    // accepted, while a name without an extension is not.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

std::variant<AudioAnalysis, AnalysisFailure> analyse_audio_file(const std::filesystem::path& path) {
    auto opened = SoundFile::open(path);
    if (auto* failure = std::get_if<std::string>(&opened)) {
        return AnalysisFailure{*failure};
    }
    // The handle and the info below are references into the opened variant, which must stay alive
    // until the analysis is finished.
    SoundFile& file = std::get<SoundFile>(opened);
    const SF_INFO& info = file.info();

    AudioAnalysis analysis;
    // A negative count in the header is taken as zero. The count is provisional either way, since
    // the frames actually read replace it further down.
    analysis.frames = std::max<sf_count_t>(info.frames, 0);
    analysis.sample_rate = info.samplerate;
    analysis.channels = info.channels;
    analysis.duration = static_cast<double>(analysis.frames) / info.samplerate;
    analysis.file_format = major_format_name(info.format);
    const auto sample_format = sample_format_of(info.format);
    analysis.sample_format = sample_format.name;
    analysis.bit_depth = sample_format.bits;
    analysis.texts = read_texts(file.handle());
    analysis.layout = read_layout(file.handle(), info.channels);

    PeakCollector collector(
        info.channels, stored_peak_points(analysis.frames, analysis.sample_rate), analysis.frames);
    Ebur128Handle meter = loudness_meter(info.channels, info.samplerate);
    // Samples are interleaved, so the block needs room for every channel of each frame: 8192 * 2 =
    // 16384 floats for stereo.
    std::vector<float> block(static_cast<std::size_t>(kAnalysisBlockFrames) *
                             static_cast<std::size_t>(info.channels));
    std::int64_t frames_read = 0;
    while (true) {
        const sf_count_t got = sf_readf_float(file.handle(), block.data(), kAnalysisBlockFrames);
        if (got <= 0) {
            break;
        }
        frames_read += got;
        collector.add(block.data(), static_cast<std::size_t>(got));
        if (meter) {
            ebur128_add_frames_float(meter.get(), block.data(), static_cast<std::size_t>(got));
        }
    }
    // The loop above ends in the same way at the end of the file and on a read error, so the error
    // state has to tell them apart. An error discards what was gathered so far.
    if (sf_error(file.handle()) != SF_ERR_NO_ERROR) {
        return AnalysisFailure{std::string("read error: ") + sf_strerror(file.handle())};
    }
    if (frames_read == 0) {
        // A header with nothing after it (cut short, or never written) is no sound to list.
        return AnalysisFailure{analysis.frames > 0 ? "no audio data could be read"
                                                   : "the file holds no audio, only a header"};
    }
    // If the header promises 48000 frames at 48000 Hz but only 24000 are read, the duration drops
    // from 1.0 to 0.5 seconds.
    if (frames_read != analysis.frames) {
        // Formats whose header guesses the length (compressed streams, cut files): trust the
        // frames actually read.
        analysis.frames = frames_read;
        analysis.duration = static_cast<double>(frames_read) / info.samplerate;
    }
    analysis.peaks = collector.take();

    if (meter) {
        double loudness = 0.0;
        // Silence, or a sound too short to fill a measuring block, gives minus infinity even
        // though the call succeeds, so the finite check is what leaves the loudness unset.
        if (ebur128_loudness_global(meter.get(), &loudness) == EBUR128_SUCCESS &&
            std::isfinite(loudness)) {
            analysis.loudness_lufs = loudness;
        }
    }
    float peak = 0.0f;
    for (const float value : analysis.peaks.values) {
        peak = std::max(peak, value);
    }
    // The logarithm of zero is minus infinity, so silence leaves the level unset. A peak of 1.0
    // gives 0 dBFS, and 0.5 gives about -6.02.
    if (peak > 0.0f) {
        analysis.peak_dbfs = 20.0 * std::log10(static_cast<double>(peak));
    }
    return analysis;
}

} // namespace quillarby::sidecar
