#pragma once
// A project's preview audio. REAPER renders it beside the project as "<name>.preview.wav" with a
// manifest "<name>.preview.json" ({"exported_at", "duration"}); the stand-in has no REAPER, so
// its export writes the audio of the project's first media file that reads (at most a minute),
// or a few seconds of silence when there is none.

#include "sound/peaks.h"
#include "sound/sound_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

struct PreviewFiles {
    std::filesystem::path audio;
    std::filesystem::path manifest;
};

PreviewFiles preview_files(const std::filesystem::path& project);

struct PreviewState {
    std::string exported_at;
    double duration = 0;
    /// The project was saved after the preview was exported.
    bool outdated = false;
};

/// The preview of a project when both its files are there and the manifest reads.
std::optional<PreviewState> read_preview(const std::filesystem::path& project);

/// Writes the preview files (the audio first, each through a temporary file) from `source`, the
/// project's first media that reads, opened already (silence when there is none); the reason as
/// text when that fails.
std::optional<std::string> write_preview(const std::filesystem::path& project, SoundFile* source,
                                         const std::string& exported_at);

struct AudioPeaks {
    Peaks peaks;
    double duration = 0;
};

/// Peaks of an audio file (opened already) with at most `max_points` points per channel; the
/// reason as text when it could not be opened or libsndfile cannot read it.
std::variant<AudioPeaks, std::string> read_audio_peaks(std::variant<SoundFile, std::string> opened,
                                                       int max_points);

} // namespace quillarby::sidecar
