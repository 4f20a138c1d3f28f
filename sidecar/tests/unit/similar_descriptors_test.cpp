/*
 * Generates short WAV files in a temporary directory, turns each into a vector of descriptor
 * values and compares the vectors. Raw values are not compared by distance directly: statistics
 * are taken over all sounds of a test, each vector is standardised with them, and the distance is
 * measured between the results. The sounds therefore have to be described before the statistics
 * exist. The checks on real sounds mostly compare one distance with another instead of fixing
 * absolute numbers.
 */
#include "similar/sound_descriptors.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using testing::SoundSpec;
using testing::TempDir;
using testing::write_sound;

// One second of mono sine at 16 kHz. The lambda captures by value because the spec keeps it after
// this function has returned.
SoundSpec tone(double hz, double gain = 0.5) {
    return SoundSpec(1, 16000, 16000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [hz, gain](long f, int) {
        return gain * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(f) / 16000.0);
    });
}

SoundSpec noise() {
    return SoundSpec(2, 16000, 16000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](long f, int c) {
        // A fixed pseudo-random sequence, the same on every run.
        const auto x = static_cast<std::uint32_t>(f * 1103515245U + 12345U + c * 7U);
        // Drops the low eight bits, then maps 0..2000 onto -1.0..1.0. Frame 0 of channel 0 has x =
        // 12345, which shifts to 48 and gives -0.952.
        return static_cast<double>((x >> 8) % 2001) / 1000.0 - 1.0;
    });
}

SoundDescriptors described(const fs::path& file) {
    auto outcome = describe_sound(file);
    // The streamed message is evaluated only when the check fails, so the string is not fetched
    // from a successful outcome. After a failure the get below throws and ends the test.
    EXPECT_TRUE(std::holds_alternative<SoundDescriptors>(outcome))
        << std::get<std::string>(outcome);
    return std::get<SoundDescriptors>(outcome);
}

TEST(SoundDescriptors, SimilarSoundsAreNearerThanDifferentOnes) {
    TempDir dir;
    write_sound(dir.path() / "low.wav", tone(220));
    write_sound(dir.path() / "low_quiet.wav", tone(230, 0.3));
    write_sound(dir.path() / "high.wav", tone(3000));
    write_sound(dir.path() / "noise.wav", noise());
    const auto low = described(dir.path() / "low.wav");
    const auto low_quiet = described(dir.path() / "low_quiet.wav");
    const auto high = described(dir.path() / "high.wav");
    const auto hiss = described(dir.path() / "noise.wav");
    ASSERT_EQ(low.size(), descriptor_size());
    // Takes pointers to the vectors, so the four sounds must be named variables that are still
    // alive here.
    const auto stats = descriptor_statistics({&low, &low_quiet, &high, &hiss});
    const auto z = [&](const SoundDescriptors& values) { return standardised(values, stats); };

    EXPECT_EQ(descriptor_distance(z(low), z(low)), 0.0);
    EXPECT_EQ(similarity_score(0.0), 100.0);
    const double near = descriptor_distance(z(low), z(low_quiet));
    EXPECT_LT(near, descriptor_distance(z(low), z(high)));
    EXPECT_LT(near, descriptor_distance(z(low), z(hiss)));
    // Describes the file a second time and compares the vectors exactly, without any tolerance.
    EXPECT_EQ(described(dir.path() / "noise.wav"), hiss) << "the same file, the same values";
}

TEST(SoundDescriptors, SilenceAroundASoundAndItsLevelChangeLittle) {
    TempDir dir;
    // The same tone burst quieter, and with a second of silence before and after it; a burst
    // of noise of the same length; a tone three times as long.
    const auto burst = [](double gain, long silence, long frames, double hz) {
        return SoundSpec(
            1, 16000, silence * 2 + frames, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [=](long f, int) {
                // With 4000 frames of silence and 16000 of tone, frames 4000 to 19999 sound and
                // the rest of the 24000 are zero.
                if (f < silence || f >= silence + frames) {
                    return 0.0;
                }
                return gain *
                       std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(f) / 16000.0);
            });
    };
    write_sound(dir.path() / "tone.wav", burst(0.5, 0, 16000, 440));
    // 4000 frames at 16 kHz are a quarter of a second on each side. The sine runs on the absolute
    // frame number, but 440 Hz completes exactly 110 cycles in that time, so the burst still
    // starts at phase zero like the unpadded one.
    write_sound(dir.path() / "tone_padded_quiet.wav", burst(0.1, 4000, 16000, 440));
    write_sound(dir.path() / "tone_long.wav", burst(0.5, 0, 48000, 440));
    write_sound(dir.path() / "noise.wav", noise());
    write_sound(dir.path() / "high.wav", tone(5000));
    const auto tone_values = described(dir.path() / "tone.wav");
    const auto padded = described(dir.path() / "tone_padded_quiet.wav");
    const auto longer = described(dir.path() / "tone_long.wav");
    const auto hiss = described(dir.path() / "noise.wav");
    const auto high = described(dir.path() / "high.wav");
    const auto stats = descriptor_statistics({&tone_values, &padded, &longer, &hiss, &high});
    // Both sides must use the same statistics, otherwise their values would be on different
    // scales.
    const auto distance = [&](const SoundDescriptors& a, const SoundDescriptors& b) {
        return descriptor_distance(standardised(a, stats), standardised(b, stats));
    };
    const double padded_distance = distance(tone_values, padded);
    EXPECT_LT(padded_distance, distance(tone_values, hiss));
    EXPECT_LT(padded_distance, distance(tone_values, high));
    // Length counts: the longer tone is nearer than other sounds, farther than the same length.
    EXPECT_LT(distance(tone_values, longer), distance(tone_values, hiss));
    EXPECT_GT(distance(tone_values, longer), 0.0);
}

TEST(SoundDescriptors, UnreadableAndMismatchedInput) {
    TempDir dir;
    testing::write_text_file(dir.path() / "not_audio.wav", "hello");
    EXPECT_TRUE(std::holds_alternative<std::string>(describe_sound(dir.path() / "not_audio.wav")));
    EXPECT_TRUE(std::holds_alternative<std::string>(describe_sound(dir.path() / "missing.wav")));
    // Vectors of unequal length are infinitely far apart, which keeps them from looking similar by
    // their common part.
    EXPECT_TRUE(std::isinf(descriptor_distance({1.0, 2.0}, {1.0})));
    // An undefined or negative distance scores as no similarity, although -1.0 is numerically
    // below the perfect match at 0.0.
    EXPECT_EQ(similarity_score(std::nan("")), 0.0);
    EXPECT_EQ(similarity_score(-1.0), 0.0);
}

} // namespace
} // namespace quillarby::sidecar
