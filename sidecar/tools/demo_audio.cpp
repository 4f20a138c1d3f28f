// quillarby-demo-audio <folder>: writes five short 48 kHz WAV files for the demo sound library
// (a sine sweep, a noise burst, clicks, a chord and a stereo pad). Deterministic: the same files
// every time.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 48000;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The lambdas repeat the length of their sound as a literal, so a change to seconds needs the same
// change inside sample.
struct DemoSound {
    const char* file_name;
    double seconds;
    int channels;
    /// The sample of one channel at time t (seconds) of a sound `seconds` long.
    std::function<double(double t, int channel)> sample;
};

/// A small deterministic noise source (xorshift), so the files are identical on every run.
class Noise {
public:
    // Keeps the top 53 bits, which a double holds exactly, and maps them to [-1, 1): a shifted
    // value of 2^52 gives 0.5, then 0.0. The state must never be zero, since xorshift would then
    // stay at zero.
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Linear ramp from 0 to 1 over edge seconds at both ends, which avoids clicks: with the default
// edge, t = 0.005 gives 0.5. Outside the sound the result is negative, so t must stay within [0,
// seconds].
double fade(double t, double seconds, double edge = 0.01) {
    return std::min({1.0, t / edge, (seconds - t) / edge});
}

std::vector<DemoSound> demo_sounds() {
    // std::function needs a copyable callable, and the shared pointer lets copies of the lambda
    // advance one generator.
    auto noise = std::make_shared<Noise>();
    return {
        {"Sine Sweep 100-4000Hz.wav", 2.0, 1,
         [](double t, int) {
             // Exponential sweep: the phase is the integral of the frequency.
             const double f0 = 100.0, f1 = 4000.0, length = 2.0;
             const double k = std::log(f1 / f0) / length;
             // The frequency is f0 * exp(k * t), with k about 1.844, so it passes 632 Hz at t = 1.
             // Subtracting 1.0 starts the phase at zero.
             const double phase = kTwoPi * f0 * (std::exp(k * t) - 1.0) / k;
             return 0.5 * std::sin(phase) * fade(t, length);
         }},
        {"Noise Burst.wav", 1.0, 1,
         [noise](double t, int) {
             return 0.6 * noise->next() * std::exp(-4.0 * t) * fade(t, 1.0);
         }},
        {"Clicks 4 per second.wav", 2.0, 1,
         [](double t, int) {
             // Each click lasts 2 ms, exactly four periods of 2000 Hz, so it starts and ends near
             // zero without a fade.
             const double since_click = std::fmod(t, 0.25);
             return since_click < 0.002 ? 0.8 * std::sin(kTwoPi * 2000.0 * since_click) : 0.0;
         }},
        {"Chord C Major.wav", 3.0, 1,
         [](double t, int) {
             double sum = 0.0;
             for (const double f : {261.63, 329.63, 392.00}) {
                 sum += std::sin(kTwoPi * f * t);
             }
             // Three sines sum to at most 3, so the factor 0.25 keeps the peak within 0.75.
             return 0.25 * sum * std::exp(-0.8 * t) * fade(t, 3.0, 0.02);
         }},
        {"Stereo Pad.wav", 3.0, 2,
         [](double t, int channel) {
             // Shifts the channels slightly apart: 220 Hz becomes 219.34 on the left and 220.66 on
             // the right.
             const double detune = channel == 0 ? 0.997 : 1.003;
             // Half a sine period over the 3 seconds rises from zero and returns to it, so no fade
             // is needed.
             const double swell = std::sin(std::numbers::pi * t / 3.0);
             double sum = 0.0;
             for (const double f : {220.0, 277.18, 329.63}) {
                 sum += std::sin(kTwoPi * f * detune * t);
             }
             return 0.2 * sum * swell;
         }},
    };
}

bool write_sound(const std::filesystem::path& file, const DemoSound& sound) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = sound.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* handle = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (handle == nullptr) {
        // No handle exists after a failed open, so the error is asked for with a null one.
        std::cerr << "quillarby-demo-audio: cannot write " << file << ": " << sf_strerror(nullptr)
                  << "\n";
        return false;
    }
    const auto frames = static_cast<sf_count_t>(sound.seconds * kSampleRate);
    std::vector<double> samples(static_cast<std::size_t>(frames) * sound.channels);
    for (sf_count_t frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / kSampleRate;
        for (int channel = 0; channel < sound.channels; ++channel) {
            // Samples are interleaved by channel: in stereo, frame 10 of channel 1 lands at index
            // 21.
            samples[static_cast<std::size_t>(frame) * sound.channels + channel] =
                sound.sample(t, channel);
        }
    }
    sf_set_string(handle, SF_STR_TITLE, file.stem().string().c_str());
    // Counts frames, not single values: the stereo pad is 144000 frames but 288000 doubles.
    const bool complete = sf_writef_double(handle, samples.data(), frames) == frames;
    sf_close(handle);
    if (!complete) {
        std::cerr << "quillarby-demo-audio: short write to " << file << "\n";
    }
    return complete;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillarby-demo-audio <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "quillarby-demo-audio: cannot create " << folder << ": " << error.message()
                  << "\n";
        return 1;
    }
    int failures = 0;
    for (const auto& sound : demo_sounds()) {
        // A failed file does not stop the others; it only turns the exit code into 1.
        if (!write_sound(folder / sound.file_name, sound)) {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
