/*
 * Provides mono audio input from two sources behind one interface: the default capture device
 * through PortAudio, or a sound file played back at the pace of a live device. Opening either
 * gives the ready input or the reason as text. Callers then pull blocks with read, which blocks
 * until the frames are due, so a file can take the place of a device.
 */
#include "record/audio_input.h"

#include "sound/sound_file.h"

#include <chrono>
#include <portaudio.h>
#include <thread>
#include <vector>

namespace quillarby::sidecar {

namespace {

constexpr int kDefaultRate = 48000;

class PortAudioInput : public AudioInput {
public:
    // Every early return destroys the half-built input, and its destructor undoes just the steps
    // that succeeded. PortAudio must be initialised before the device query.
    static std::variant<std::unique_ptr<AudioInput>, std::string> open() {
        auto input = std::unique_ptr<PortAudioInput>(new PortAudioInput());
        if (input->initialised_ != paNoError) {
            return std::string(Pa_GetErrorText(input->initialised_));
        }
        if (Pa_GetDefaultInputDevice() == paNoDevice) {
            return std::string("No audio input device is available.");
        }
        // One input channel and no output; the null callback selects blocking mode, which
        // Pa_ReadStream needs.
        const PaError opened = Pa_OpenDefaultStream(&input->stream_, 1, 0, paFloat32, kDefaultRate,
                                                    paFramesPerBufferUnspecified, nullptr, nullptr);
        if (opened != paNoError) {
            input->stream_ = nullptr;
            return std::string(Pa_GetErrorText(opened));
        }
        if (const PaError started = Pa_StartStream(input->stream_); started != paNoError) {
            return std::string(Pa_GetErrorText(started));
        }
        return std::unique_ptr<AudioInput>(std::move(input));
    }

    ~PortAudioInput() override {
        if (stream_ != nullptr) {
            // Aborting drops pending buffers instead of waiting for them. The stream must be
            // closed before Pa_Terminate, which is called only to match a successful
            // Pa_Initialize.
            Pa_AbortStream(stream_);
            Pa_CloseStream(stream_);
        }
        if (initialised_ == paNoError) {
            Pa_Terminate();
        }
    }

    int sample_rate() const override { return kDefaultRate; }

    bool read(float* mono, std::size_t frames) override {
        const PaError result = Pa_ReadStream(stream_, mono, static_cast<unsigned long>(frames));
        // An overflow lost some input but the stream goes on.
        return result == paNoError || result == paInputOverflowed;
    }

private:
    PortAudioInput() : initialised_(Pa_Initialize()) {}
    PaError initialised_;
    PaStream* stream_ = nullptr;
};

class FileInput : public AudioInput {
public:
    explicit FileInput(SoundFile file)
        : file_(std::move(file)), started_(std::chrono::steady_clock::now()) {}

    int sample_rate() const override { return file_.info().samplerate; }

    // Mixes the channels down to their average and gives silence once the file has ended, so a
    // read never fails and a recording can run longer than the file.
    bool read(float* mono, std::size_t frames) override {
        const int channels = file_.info().channels;
        buffer_.assign(frames * static_cast<std::size_t>(channels), 0.0F);
        sf_count_t got = 0;
        if (!ended_) {
            got = sf_readf_float(file_.handle(), buffer_.data(), static_cast<sf_count_t>(frames));
            // A short read marks the end, and later calls skip the file altogether.
            ended_ = got < static_cast<sf_count_t>(frames);
        }
        for (std::size_t i = 0; i < frames; ++i) {
            float sum = 0.0F;
            for (int c = 0; c < channels; ++c) {
                sum += buffer_[i * channels + c];
            }
            mono[i] = static_cast<sf_count_t>(i) < got ? sum / static_cast<float>(channels) : 0.0F;
        }
        // Hand the frames over no sooner than a device would have captured them.
        delivered_ += static_cast<std::int64_t>(frames);
        // The due time comes from the total delivered, not from this block, so delays do not add
        // up. At 48000 Hz with blocks of 4800 frames, the third read is due 14400 * 1000000 /
        // 48000 = 300000 microseconds after the start. A caller already behind does not sleep.
        const auto due = started_ + std::chrono::microseconds(delivered_ * 1000000 / sample_rate());
        std::this_thread::sleep_until(due);
        return true;
    }

private:
    SoundFile file_;
    std::vector<float> buffer_;
    bool ended_ = false;
    std::int64_t delivered_ = 0;
    std::chrono::steady_clock::time_point started_;
};

} // namespace

std::variant<std::unique_ptr<AudioInput>, std::string> open_default_input() {
    return PortAudioInput::open();
}

std::variant<std::unique_ptr<AudioInput>, std::string>
open_file_input(const std::filesystem::path& file) {
    auto opened = SoundFile::open(file);
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return *reason;
    }
    auto& sound = std::get<SoundFile>(opened);
    // FileInput divides by both the channel count and the sample rate, so neither may be zero.
    if (sound.info().channels < 1 || sound.info().samplerate < 1) {
        return std::string("The input file holds no audio.");
    }
    return std::unique_ptr<AudioInput>(std::make_unique<FileInput>(std::move(sound)));
}

} // namespace quillarby::sidecar
