// The system's audio output through PortAudio's blocking interface.

#include "preview/audio_output.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <portaudio.h>

namespace quillarby::sidecar {

namespace {

// At 48000 Hz, 512 frames are about 10.7 ms of sound.
constexpr unsigned long kFramesPerBuffer = 512;

/// PortAudio, initialised on first use and terminated with the last output.
class PortAudioLibrary {
public:
    PortAudioLibrary() : status_(Pa_Initialize()) {}
    ~PortAudioLibrary() {
        // Pa_Terminate() must be paired with a successful Pa_Initialize(), so a failed start is
        // not terminated.
        if (status_ == paNoError) {
            Pa_Terminate();
        }
    }
    PortAudioLibrary(const PortAudioLibrary&) = delete;
    PortAudioLibrary& operator=(const PortAudioLibrary&) = delete;
    bool ready() const { return status_ == paNoError; }
    std::string problem() const { return Pa_GetErrorText(status_); }

private:
    PaError status_;
};

// Owns a stream that is already started, and shares the library so that PortAudio stays
// initialised as long as the stream exists.
class PortAudioOutput : public AudioOutput {
public:
    PortAudioOutput(std::shared_ptr<PortAudioLibrary> library, PaStream* stream)
        : library_(std::move(library)), stream_(stream) {}
    ~PortAudioOutput() override {
        // Aborting drops the buffers still pending, where stopping would play them out. The stream
        // is closed here, before the library_ member is released and may terminate PortAudio.
        Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
    }

    bool write(const float* stereo, std::size_t frames) override {
        // The flag is tested before and after the blocking call, since setting it does not wake
        // Pa_WriteStream(): an interrupted write returns once its current block is taken. The flag
        // is not reset, so later writes fail too.
        if (interrupted_) {
            return false;
        }
        const PaError result = Pa_WriteStream(stream_, stereo, static_cast<unsigned long>(frames));
        // An underflow means that a gap was heard before these frames; the frames themselves were
        // taken, so playback goes on.
        if (result != paNoError && result != paOutputUnderflowed) {
            error_ = Pa_GetErrorText(result);
            return false;
        }
        return !interrupted_;
    }

    // Pa_StopStream() returns after the pending buffers have played.
    void drain() override { Pa_StopStream(stream_); }
    void interrupt() override { interrupted_ = true; }
    std::string clock_source() const override { return "submitted_frames"; }
    std::string error() const override { return error_; }

private:
    std::shared_ptr<PortAudioLibrary> library_;
    PaStream* stream_;
    std::atomic<bool> interrupted_{false};
    std::string error_;
};

/// The reason, said once on standard error.
std::string unavailable(std::atomic<bool>& said, const std::string& reason) {
    // exchange() returns the previous value, so the first reason is printed and later ones, even
    // different ones, are just returned.
    if (!said.exchange(true)) {
        std::cerr << "quillarby-sidecar: " << reason << std::endl;
    }
    return reason;
}

} // namespace

AudioOutputFactory system_audio_output_factory(bool silent) {
    if (silent) {
        return [](int sample_rate) -> OpenedOutput { return make_silent_output(sample_rate); };
    }
    struct Shared {
        std::mutex mutex;
        // A weak reference lets PortAudio terminate with its last output; the next open then
        // initialises it again.
        std::weak_ptr<PortAudioLibrary> library;
        std::atomic<bool> said{false};
    };
    auto shared = std::make_shared<Shared>();
    return [shared](int sample_rate) -> OpenedOutput {
        // Held for the whole open, so two callers cannot both find the library expired and each
        // create one.
        std::lock_guard lock(shared->mutex);
        auto library = shared->library.lock();
        if (!library) {
            library = std::make_shared<PortAudioLibrary>();
            shared->library = library;
        }
        // After a failed start this local pointer is the last owner, so the next call tries to
        // initialise afresh.
        if (!library->ready()) {
            return unavailable(shared->said,
                               "No audio output is available (" + library->problem() + ").");
        }
        if (Pa_GetDefaultOutputDevice() == paNoDevice) {
            return unavailable(shared->said, "No audio output device is available.");
        }
        PaStream* stream = nullptr;
        // No input channels, two output channels; the null callback selects the blocking interface
        // that write() relies on.
        PaError result = Pa_OpenDefaultStream(&stream, 0, 2, paFloat32, sample_rate,
                                              kFramesPerBuffer, nullptr, nullptr);
        if (result == paNoError) {
            result = Pa_StartStream(stream);
            if (result != paNoError) {
                // No PortAudioOutput owns the stream yet, so it has to be closed here.
                Pa_CloseStream(stream);
            }
        }
        if (result != paNoError) {
            return unavailable(shared->said, std::string("The audio output cannot be opened (") +
                                                 Pa_GetErrorText(result) + ").");
        }
        return std::unique_ptr<AudioOutput>(
            std::make_unique<PortAudioOutput>(std::move(library), stream));
    };
}

} // namespace quillarby::sidecar
