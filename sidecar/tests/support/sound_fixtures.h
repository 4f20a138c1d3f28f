#pragma once
// Small audio files for tests, written with libsndfile.

#include <filesystem>
#include <functional>
#include <sndfile.h>
#include <string>
#include <vector>

namespace quillarby::sidecar::testing {

struct SoundSpec {
    using Sample = std::function<double(long frame, int channel)>;

    SoundSpec(
        int channels = 1, int sample_rate = 8000, long frames = 8000,
        int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
        Sample sample = [](long, int) { return 0.0; })
        : channels(channels), sample_rate(sample_rate), frames(frames), format(format),
          sample(std::move(sample)) {}

    int channels;
    int sample_rate;
    long frames;
    /// SF_FORMAT_WAV | SF_FORMAT_PCM_16 and the like.
    int format;
    /// The value of a sample, -1..1.
    Sample sample;
    /// Called on the open file before the samples are written (tags, broadcast chunk).
    std::function<void(SNDFILE*)> tag;
};

/// Writes the file (and its folder); throws std::runtime_error when libsndfile refuses.
void write_sound(const std::filesystem::path& file, const SoundSpec& spec);

/// Every sample of a sound file, channels interleaved; empty when libsndfile cannot read it.
std::vector<float> read_sound_samples(const std::filesystem::path& file);

/// Writes `text` to a file (and its folder).
void write_text_file(const std::filesystem::path& file, const std::string& text);

} // namespace quillarby::sidecar::testing
