#pragma once
// Where a preview's samples go: the system's audio output, or a silent clock that takes them at
// the pace they would be heard.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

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

/// Opens an output for sound at `sample_rate`; nullptr when none can be opened.
using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>(int sample_rate)>;

/// A silent output that takes frames in real time.
std::unique_ptr<AudioOutput> make_silent_output(int sample_rate);

/// The system's default audio output through PortAudio; a silent output when `silent` is set,
/// or when no output device exists or it cannot be opened (said once on standard error).
AudioOutputFactory system_audio_output_factory(bool silent);

} // namespace quillarby::sidecar
