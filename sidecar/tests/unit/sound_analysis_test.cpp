/*
 * Writes small audio files with known samples and checks what the analysis reads back: format,
 * peaks, channel labels, loudness and embedded texts. The analysis answers with a variant holding
 * either the result or a failure with a reason. Tests that expect success take the result out with
 * std::get, which throws and so fails the test if the analysis did not succeed. Expected values
 * are computed from the same specs that generate the files, so a spec and its expectation must be
 * changed together.
 */
#include "sound/audio_analysis.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using testing::SoundSpec;
using testing::TempDir;
using testing::write_sound;

// One generated file with the values its analysis must report. The spec is both the recipe for the
// file and the source of the expected frames, rate and channels.
struct FormatCase {
    const char* file;
    SoundSpec spec;
    const char* file_format;
    const char* sample_format;
    std::optional<int> bit_depth;
    /// The expected peak of point `point` of `channel`, given the point count.
    std::function<double(int channel, int point, int points)> peak;
};

// Peaks are absolute values, so a constant -0.8 is expected as 0.8. The mono case changes level at
// frame 4000 of 8000, which is point 600 of 1200. The ramp has 100 frames and thus 100 points, one
// frame each, so its alternating signs vanish and point 37 expects 0.37. The float case has 4
// frames per point, so the single 1.5 at frame 2400 falls in point 600 of channel 1.
std::vector<FormatCase> format_cases() {
    return {
        {"mono16.wav",
         {1, 8000, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
          [](long frame, int) { return frame < 4000 ? 0.5 : -0.25; }},
         "WAV",
         "PCM_16",
         16,
         [](int, int point, int points) { return point < points / 2 ? 0.5 : 0.25; }},
        {"stereo16.wav",
         {2, 22050, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
          [](long, int channel) { return channel == 0 ? -0.8 : 0.2; }},
         "WAV",
         "PCM_16",
         16,
         [](int channel, int, int) { return channel == 0 ? 0.8 : 0.2; }},
        {"ramp24.aiff",
         {1, 44100, 100, SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
          [](long frame, int) { return (frame % 2 == 0 ? 1.0 : -1.0) * frame / 100.0; }},
         "AIFF",
         "PCM_24",
         24,
         [](int, int point, int) { return point / 100.0; }},
        {"float.wav",
         {2, 48000, 4800, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
          // Float data may go past full scale; the peak keeps it.
          [](long frame, int channel) { return channel == 1 && frame == 2400 ? 1.5 : 0.1; }},
         "WAV",
         "FLOAT",
         32,
         [](int channel, int point, int) { return channel == 1 && point == 600 ? 1.5 : 0.1; }},
        {"lossless.flac",
         {1, 16000, 16000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, [](long, int) { return 0.25; }},
         "FLAC",
         "PCM_16",
         16,
         [](int, int, int) { return 0.25; }},
    };
}

TEST(SidecarSoundAnalysis, ReadsFormatAndPeaksOfGeneratedFiles) {
    TempDir dir;
    for (const auto& c : format_cases()) {
        // Adds the file name to any failure below, since all cases share the same assertions.
        SCOPED_TRACE(c.file);
        const auto file = dir.path() / c.file;
        write_sound(file, c.spec);
        auto result = analyse_audio_file(file);
        ASSERT_TRUE(std::holds_alternative<AudioAnalysis>(result))
            << std::get<AnalysisFailure>(result).reason;
        const auto& a = std::get<AudioAnalysis>(result);
        EXPECT_EQ(a.frames, c.spec.frames);
        EXPECT_EQ(a.sample_rate, c.spec.sample_rate);
        EXPECT_EQ(a.channels, c.spec.channels);
        // The cast keeps the division in floating point; 100 frames at 44100 Hz would otherwise
        // give 0 seconds.
        EXPECT_DOUBLE_EQ(a.duration, static_cast<double>(c.spec.frames) / c.spec.sample_rate);
        EXPECT_EQ(a.file_format, c.file_format);
        EXPECT_EQ(a.sample_format, c.sample_format);
        EXPECT_EQ(a.bit_depth, c.bit_depth);
        ASSERT_EQ(static_cast<int>(a.layout.size()), c.spec.channels);

        // One point per 20 ms but at least 1200, and never more than there are frames.
        const int points = std::min<int>(1200, static_cast<int>(c.spec.frames));
        ASSERT_EQ(a.peaks.channels, c.spec.channels);
        // The longest case lasts 2 seconds, which at one point per 20 ms is only 100 points, so
        // the minimum of 1200 decides here. Files over 24 seconds would need a different
        // expectation.
        ASSERT_EQ(a.peaks.points, points);
        ASSERT_EQ(a.peaks.values.size(), static_cast<std::size_t>(points * c.spec.channels));
        for (int channel = 0; channel < c.spec.channels; ++channel) {
            for (int point = 0; point < points; ++point) {
                // Values are stored channel after channel, not interleaved: with 1200 points,
                // channel 1 starts at index 1200. The tolerance leaves room for 16-bit rounding,
                // whose step is about 0.00003. ASSERT stops at the first wrong point instead of
                // reporting thousands.
                ASSERT_NEAR(a.peaks.values[static_cast<std::size_t>(channel * points + point)],
                            c.peak(channel, point, points), 1e-3)
                    << "channel " << channel << " point " << point;
            }
        }
    }
}

// One and two channels get conventional names, while three fall back to numbers counted from 1.
// Comparing whole lists also checks the order and the count.
TEST(SidecarSoundAnalysis, LabelsChannels) {
    TempDir dir;
    const std::pair<int, std::vector<std::string>> cases[] = {
        {1, {"M"}}, {2, {"L", "R"}}, {3, {"Ch 1", "Ch 2", "Ch 3"}}};
    for (const auto& [channels, labels] : cases) {
        const auto file = dir.path() / ("ch" + std::to_string(channels) + ".wav");
        write_sound(file, {channels, 8000, 800});
        const auto a = std::get<AudioAnalysis>(analyse_audio_file(file));
        std::vector<std::string> got;
        for (const auto& channel : a.layout) {
            got.push_back(channel.label);
        }
        EXPECT_EQ(got, labels);
    }
}

TEST(SidecarSoundAnalysis, MeasuresLoudnessAndPeakLevel) {
    TempDir dir;
    // A 997 Hz sine at -20 dBFS on one channel measures -23 LUFS.
    const auto sine = dir.path() / "sine.wav";
    write_sound(sine, {1, 48000, 96000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, [](long frame, int) {
                           return 0.1 * std::sin(2.0 * std::numbers::pi * 997.0 * frame / 48000.0);
                       }});
    const auto loud = std::get<AudioAnalysis>(analyse_audio_file(sine));
    ASSERT_TRUE(loud.loudness_lufs);
    // A sine of amplitude 0.1 has a mean square of 0.005, which is -23 dB, while its peak is 20 *
    // log10(0.1) = -20 dB. That explains the 3 dB between the two expected values.
    EXPECT_NEAR(*loud.loudness_lufs, -23.0, 0.2);
    ASSERT_TRUE(loud.peak_dbfs);
    EXPECT_NEAR(*loud.peak_dbfs, -20.0, 0.05);

    const auto silence = dir.path() / "silence.wav";
    write_sound(silence, {1, 48000, 48000});
    const auto quiet = std::get<AudioAnalysis>(analyse_audio_file(silence));
    // The logarithm of a zero level has no finite value, so silence leaves both fields empty
    // instead of holding some very low number.
    EXPECT_FALSE(quiet.loudness_lufs);
    EXPECT_FALSE(quiet.peak_dbfs);
}

TEST(SidecarSoundAnalysis, ReadsEmbeddedTexts) {
    TempDir dir;
    const auto file = dir.path() / "tagged.wav";
    SoundSpec spec{1, 8000, 800};
    spec.tag = [](SNDFILE* handle) {
        sf_set_string(handle, SF_STR_ALBUM, "Field Kit");
        sf_set_string(handle, SF_STR_GENRE, "Doors");
        // Zero-initialised so that the copied texts are followed by null bytes and the fields not
        // set here are empty.
        SF_BROADCAST_INFO info{};
        std::strncpy(info.description, "Heavy oak door slam", sizeof(info.description));
        std::strncpy(info.originator, "Quiet Room", sizeof(info.originator));
        std::strncpy(info.originator_reference, "QR-0042", sizeof(info.originator_reference));
        // The date field is exactly ten characters wide and has no room for a terminator, hence
        // memcpy; a reader has to stop after ten characters.
        std::memcpy(info.origination_date, "2024-05-01", 10);
        sf_command(handle, SFC_SET_BROADCAST_INFO, &info, sizeof(info));
    };
    write_sound(file, spec);
    const auto a = std::get<AudioAnalysis>(analyse_audio_file(file));
    EXPECT_EQ(a.texts.description, "Heavy oak door slam");
    EXPECT_EQ(a.texts.originator, "Quiet Room");
    EXPECT_EQ(a.texts.reference, "QR-0042");
    EXPECT_EQ(a.texts.orig_date, "2024-05-01");
    // The album string becomes the library and the genre becomes the category; the four texts
    // above come from the broadcast block.
    EXPECT_EQ(a.texts.library, "Field Kit");
    EXPECT_EQ(a.texts.category, "Doors");
}

TEST(SidecarSoundAnalysis, AnUnreadableFileGivesItsReason) {
    TempDir dir;
    const auto text = dir.path() / "notes.wav";
    testing::write_text_file(text, "this is not audio at all, just some words in a file");
    const auto empty = dir.path() / "empty.wav";
    testing::write_text_file(empty, "");
    // Header-only WAVE files: one written without a frame, one whose audio was cut off.
    const auto no_frames = dir.path() / "no frames.wav";
    // Must be written before the cut file, because its size serves below as the length of a bare
    // header.
    testing::write_sound(no_frames, {1, 8000, 0});
    const auto cut = dir.path() / "cut after the header.wav";
    testing::write_sound(cut, {2, 8000, 8000});
    // Keeps the header, which still announces 8000 frames, and removes the audio behind it. This
    // differs from the file above, whose header truthfully announces none.
    fs::resize_file(cut, fs::file_size(no_frames));
    for (const auto& file : {text, empty, dir.path() / "missing.wav", no_frames, cut}) {
        auto result = analyse_audio_file(file);
        ASSERT_TRUE(std::holds_alternative<AnalysisFailure>(result)) << file;
        EXPECT_FALSE(std::get<AnalysisFailure>(result).reason.empty()) << file;
    }
    // The other files may give any non-empty reason, but here the exact wording is fixed, so
    // changing the message means changing this test.
    EXPECT_EQ(std::get<AnalysisFailure>(analyse_audio_file(cut)).reason,
              "the file holds no audio, only a header");
}

// Case does not matter and a leading path is allowed. The bare name "wav" has no dot and therefore
// no extension.
TEST(SidecarSoundAnalysis, KnowsTheAudioExtensions) {
    EXPECT_TRUE(is_audio_extension("/a/b.WAV"));
    EXPECT_TRUE(is_audio_extension("x.aiff"));
    EXPECT_TRUE(is_audio_extension("x.flac"));
    EXPECT_FALSE(is_audio_extension("x.txt"));
    EXPECT_FALSE(is_audio_extension("wav"));
}

} // namespace
} // namespace quillarby::sidecar
