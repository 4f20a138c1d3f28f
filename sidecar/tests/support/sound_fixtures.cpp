/*
 * Turns a SoundSpec into a real audio file through libsndfile and reads sound files back as
 * floats. Samples are interleaved in both directions, so channel c of frame f is found at f *
 * channels + c. A sound that cannot be written raises an exception, while one that cannot be
 * opened for reading gives an empty vector.
 */
#include "sound_fixtures.h"

#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quillarby::sidecar::testing {

void write_sound(const std::filesystem::path& file, const SoundSpec& spec) {
    std::filesystem::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = spec.sample_rate;
    info.channels = spec.channels;
    info.format = spec.format;
    // The unique_ptr closes the file on the throwing paths too, including when the tag callback
    // throws.
    std::unique_ptr<SNDFILE, decltype(&sf_close)> handle(sf_open(file.c_str(), SFM_WRITE, &info),
                                                         &sf_close);
    if (!handle) {
        // There is no handle to ask after a failed open; given null, sf_strerror reports the
        // library's last open error.
        throw std::runtime_error("cannot write " + file.string() + ": " + sf_strerror(nullptr));
    }
    if (spec.tag) {
        spec.tag(handle.get());
    }
    std::vector<double> samples(static_cast<std::size_t>(spec.frames) * spec.channels);
    for (long frame = 0; frame < spec.frames; ++frame) {
        for (int channel = 0; channel < spec.channels; ++channel) {
            samples[static_cast<std::size_t>(frame) * spec.channels + channel] =
                spec.sample(frame, channel);
        }
    }
    if (sf_writef_double(handle.get(), samples.data(), spec.frames) != spec.frames) {
        throw std::runtime_error("short write to " + file.string());
    }
}

void write_text_file(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<float> read_sound_samples(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr) {
        return {};
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    // Cut to the frames really read, since the header's count can be larger than what the data
    // yields.
    samples.resize(static_cast<std::size_t>(sf_readf_float(sound, samples.data(), info.frames) *
                                            info.channels));
    sf_close(sound);
    return samples;
}

} // namespace quillarby::sidecar::testing
