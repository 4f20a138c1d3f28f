#pragma once
// Reads one audio file: its format, the texts stored in it, its waveform peaks and its loudness.

#include "sound/peaks.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

struct ChannelLabel {
    int index = 0;
    std::string label; // "L", "R", "M", "C", "Ch 3", …
    std::string role;  // "left", "right", "mono", "center", "other", …
};

/// Texts found in the file's own tags and broadcast chunk; empty when absent.
struct EmbeddedTexts {
    std::string title;
    std::string description;
    std::string originator;
    std::string reference;
    std::string orig_date;
    std::string library;
    std::string category;
    std::string note;
};

struct AudioAnalysis {
    std::int64_t frames = 0;
    int sample_rate = 0;
    int channels = 0;
    double duration = 0.0;
    /// Bits per sample of PCM and float data; none for compressed formats.
    std::optional<int> bit_depth;
    /// The container, upper case: "WAV", "AIFF", "FLAC", "OGG", "MP3", …
    std::string file_format;
    /// The sample encoding: "PCM_16", "PCM_24", "FLOAT", "VORBIS", …
    std::string sample_format;
    /// Integrated loudness (EBU R 128); none when the sound is too short or silent.
    std::optional<double> loudness_lufs;
    /// The largest absolute sample in dBFS; none for digital silence.
    std::optional<double> peak_dbfs;
    std::vector<ChannelLabel> layout;
    EmbeddedTexts texts;
    Peaks peaks;
};

/// Why a file could not be read, for the people reading the index report.
struct AnalysisFailure {
    std::string reason;
};

/// Reads and analyses the whole file.
std::variant<AudioAnalysis, AnalysisFailure> analyse_audio_file(const std::filesystem::path& file);

/// True for the file name extensions the index looks at (any letter case).
bool is_audio_extension(const std::filesystem::path& file);

} // namespace quillarby::sidecar
