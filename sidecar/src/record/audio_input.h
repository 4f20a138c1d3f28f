#pragma once
// Where a take's samples come from: the system's default capture device, or (for tests, which
// have no device) an audio file fed at the pace it would be captured.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace quillarby::sidecar {

class AudioInput {
public:
    virtual ~AudioInput() = default;
    virtual int sample_rate() const = 0;
    /// Fills `mono` with the next `frames` frames, blocking until they were captured. False when
    /// the input failed.
    virtual bool read(float* mono, std::size_t frames) = 0;
};

/// Opens the default capture device through PortAudio; the reason as text when none opens.
std::variant<std::unique_ptr<AudioInput>, std::string> open_default_input();

/// Feeds the mono mix of `file` in real time, then silence; the reason when it cannot be read.
std::variant<std::unique_ptr<AudioInput>, std::string>
open_file_input(const std::filesystem::path& file);

} // namespace quillarby::sidecar
