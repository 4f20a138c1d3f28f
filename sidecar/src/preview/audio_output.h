#pragma once
// Where a preview's samples go: the system's audio output, or (for tests, asked for explicitly) a
// silent clock that takes them at the pace they would be heard. Without an output the preview
// fails with the reason; it never pretends to play.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace quillarby::sidecar {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Interleaved stereo frames; blocks until the output has taken them. False when the output
    /// failed (error() says why) or was interrupted.
    virtual bool write(const float* stereo, std::size_t frames) = 0;
    /// Lets what was written play out (end of a sound).
    virtual void drain() = 0;
    /// Makes a blocked write() return soon (a stop). Callable from any thread.
    virtual void interrupt() = 0;
    /// "submitted_frames" when positions count frames handed to the device.
    virtual std::string clock_source() const = 0;
    virtual std::string error() const { return {}; }
};

/// An opened output, or why none could be opened (a sentence the pages show).
using OpenedOutput = std::variant<std::unique_ptr<AudioOutput>, std::string>;

/// Opens an output for sound at `sample_rate`.
using AudioOutputFactory = std::function<OpenedOutput(int sample_rate)>;

/// A silent output that takes frames in real time.
std::unique_ptr<AudioOutput> make_silent_output(int sample_rate);

/// The system's default audio output through PortAudio, or the reason when there is no audio
/// system or device or it cannot be opened (also said once on standard error); a silent output
/// when `silent` is set.
AudioOutputFactory system_audio_output_factory(bool silent);

} // namespace quillarby::sidecar
