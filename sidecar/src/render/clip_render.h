#pragma once
// Renders a sound into a new file: a choice of its channels, folded to mono, reversed, a range of
// it. The new file is written under a temporary name and only then takes its own name, so a
// failed render leaves nothing in the folder.

#include "sound/sound_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

struct RenderOptions {
    /// 0-based channel indices; empty means every channel.
    std::vector<int> channels;
    bool mono = false;
    bool reverse = false;
    /// The part of the sound, in seconds; none means the whole sound.
    std::optional<double> start_seconds;
    std::optional<double> end_seconds;
};

struct RenderedClip {
    std::filesystem::path path;
    double duration = 0.0;
    int channels = 0;
    std::int64_t frames = 0;
};

struct RenderFailure {
    enum class Kind {
        Unreadable,  // the source is no audio libsndfile reads
        BadChannels, // a channel the sound does not have
        BadRange,    // a range outside the sound, or empty
        WriteFailed, // the new file could not be written
    };
    Kind kind;
    std::string message;
};

/// Renders `source` into a new file inside `folder` (which must exist). The file name is the
/// source's stem with a note of the options and a random part, ending in ".wav".
std::variant<RenderedClip, RenderFailure> render_clip(const std::filesystem::path& source,
                                                      const std::filesystem::path& folder,
                                                      const RenderOptions& options);
/// The same, with `source` opened already (or why it could not be).
std::variant<RenderedClip, RenderFailure> render_clip(std::variant<SoundFile, std::string> opened,
                                                      const std::filesystem::path& source,
                                                      const std::filesystem::path& folder,
                                                      const RenderOptions& options);

} // namespace quillarby::sidecar
