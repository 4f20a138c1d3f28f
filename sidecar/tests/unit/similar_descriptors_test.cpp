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

SoundSpec tone(double hz, double gain = 0.5) {
    return SoundSpec(1, 16000, 16000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [hz, gain](long f, int) {
        return gain * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(f) / 16000.0);
    });
}

SoundSpec noise() {
    return SoundSpec(2, 16000, 16000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](long f, int c) {
        // A fixed pseudo-random sequence, the same on every run.
        const auto x = static_cast<std::uint32_t>(f * 1103515245U + 12345U + c * 7U);
        return static_cast<double>((x >> 8) % 2001) / 1000.0 - 1.0;
    });
}

SoundDescriptors described(const fs::path& file) {
    auto outcome = describe_sound(file);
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
    const auto scale = descriptor_scale({&low, &low_quiet, &high, &hiss});

    EXPECT_EQ(descriptor_distance(low, low, scale), 0.0);
    EXPECT_EQ(similarity_score(0.0), 100.0);
    const double near = descriptor_distance(low, low_quiet, scale);
    EXPECT_LT(near, descriptor_distance(low, high, scale));
    EXPECT_LT(near, descriptor_distance(low, hiss, scale));
    EXPECT_EQ(described(dir.path() / "noise.wav"), hiss) << "the same file, the same values";
}

TEST(SoundDescriptors, UnreadableAndMismatchedInput) {
    TempDir dir;
    testing::write_text_file(dir.path() / "not_audio.wav", "hello");
    EXPECT_TRUE(std::holds_alternative<std::string>(describe_sound(dir.path() / "not_audio.wav")));
    EXPECT_TRUE(std::holds_alternative<std::string>(describe_sound(dir.path() / "missing.wav")));
    EXPECT_TRUE(std::isinf(descriptor_distance({1.0, 2.0}, {1.0}, {})));
    EXPECT_EQ(similarity_score(std::nan("")), 0.0);
    EXPECT_EQ(similarity_score(-1.0), 0.0);
}

} // namespace
} // namespace quillarby::sidecar
