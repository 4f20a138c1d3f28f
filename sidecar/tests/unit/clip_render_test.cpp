/*
 * Renders clips from a small generated three-channel sound and compares the written samples with
 * what the options ask for. The source's samples encode their own channel and frame, so a wrong
 * channel, offset or direction shows up as a wrong value. Outputs go to a folder apart from the
 * source, which lets the tests count files to prove that refused renders leave none. Further tests
 * cover ranges that end slightly late, files that aren't audio, and the sample format of the
 * output.
 */
#include "render/clip_render.h"
#include "sound/sound_file.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;

// At 1000 frames a second, seconds times 1000 give the frame number, and the source of 2000 frames
// lasts 2 seconds.
constexpr int kRate = 1000;
constexpr long kFrames = 2000;

/// Channel c of frame f holds (c + 1) / 10 + f / 100000, so every sample says where it came from.
double marked(long frame, int channel) {
    // Frame 500 of channel 2 is 0.3 + 0.005 = 0.305. The frame part stays below 0.02, so channels
    // never overlap, and neighbouring frames differ by 0.00001, ten times the tolerance used in
    // the comparison.
    return (channel + 1) / 10.0 + static_cast<double>(frame) / 100000.0;
}

struct Samples {
    int channels = 0;
    std::vector<float> values; // interleaved
    // Frame 2, channel 1 of a three-channel sound is at index 2 * 3 + 1 = 7.
    float at(long frame, int channel) const {
        return values[static_cast<std::size_t>(frame * channels + channel)];
    }
    // Needs channels to be set first, since it divides by it and the default is 0.
    long frames() const { return static_cast<long>(values.size()) / channels; }
};

Samples read_all(const fs::path& file) {
    auto opened = SoundFile::open(file);
    const auto& sound = std::get<SoundFile>(opened);
    Samples samples;
    samples.channels = sound.info().channels;
    // sf_readf_float counts frames, not single samples, so the buffer must hold frames times
    // channels values.
    samples.values.resize(static_cast<std::size_t>(sound.info().frames * samples.channels));
    sf_readf_float(sound.handle(), samples.values.data(), sound.info().frames);
    return samples;
}

std::size_t files_in(const fs::path& folder) {
    // Counts the direct entries of the folder; the empty braces make the end iterator. A folder
    // that doesn't exist throws.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

class ClipRender : public ::testing::Test {
protected:
    void SetUp() override {
        testing::write_sound(source_, testing::SoundSpec(3, kRate, kFrames,
                                                         SF_FORMAT_WAV | SF_FORMAT_FLOAT, marked));
        fs::create_directories(renders_);
    }

    testing::TempDir dir_;
    fs::path source_ = dir_.path() / "lib" / "three.wav";
    fs::path renders_ = dir_.path() / "renders";
};

TEST_F(ClipRender, RendersTheAskedChannelsMonoReversedAndRanges) {
    struct Case {
        const char* what;
        RenderOptions options;
        int channels;
        long frames;
        /// The expected value of output frame f, channel c.
        std::function<double(long, int)> expected;
    };
    // Channels {2, 0, 2} come out as 0 and 2, so order and repeats in the request don't matter. A
    // range excludes its end: 0.5 s to 1.25 s covers frames 500 to 1249, which is 750 frames.
    // Reversing applies within the range, so 0.5 s to 1.0 s starts at frame 999 and ends at 500.
    const Case cases[] = {
        {"all channels", {}, 3, kFrames, [](long f, int c) { return marked(f, c); }},
        {"channels 2 and 0, in ascending order",
         {.channels = {2, 0, 2}},
         2,
         kFrames,
         [](long f, int c) { return marked(f, c == 0 ? 0 : 2); }},
        {"mono of channels 0 and 1",
         {.channels = {0, 1}, .mono = true},
         1,
         kFrames,
         [](long f, int) { return (marked(f, 0) + marked(f, 1)) / 2; }},
        {"reversed",
         {.reverse = true},
         3,
         kFrames,
         [](long f, int c) { return marked(kFrames - 1 - f, c); }},
        {"a range of 0.5 s to 1.25 s",
         {.channels = {1}, .start_seconds = 0.5, .end_seconds = 1.25},
         1,
         750,
         [](long f, int) { return marked(500 + f, 1); }},
        {"a reversed range",
         {.reverse = true, .start_seconds = 0.5, .end_seconds = 1.0},
         3,
         500,
         [](long f, int c) { return marked(999 - f, c); }},
    };
    for (const auto& c : cases) {
        const auto outcome = render_clip(source_, renders_, c.options);
        ASSERT_TRUE(std::holds_alternative<RenderedClip>(outcome)) << c.what;
        const auto& clip = std::get<RenderedClip>(outcome);
        EXPECT_TRUE(clip.path.parent_path() == renders_) << c.what;
        EXPECT_EQ(clip.path.extension(), ".wav") << c.what;
        EXPECT_DOUBLE_EQ(clip.duration, static_cast<double>(c.frames) / kRate) << c.what;
        const Samples samples = read_all(clip.path);
        ASSERT_EQ(samples.channels, c.channels) << c.what;
        ASSERT_EQ(samples.frames(), c.frames) << c.what;
        // Checking one frame in 37 keeps the number of comparisons small; the exact length was
        // asserted above.
        for (long f = 0; f < c.frames; f += 37) {
            for (int ch = 0; ch < c.channels; ++ch) {
                EXPECT_NEAR(samples.at(f, ch), c.expected(f, ch), 1e-6) << c.what << " frame " << f;
            }
        }
    }
}

TEST_F(ClipRender, RefusesRangesAndChannelsOutsideTheSoundWithoutLeavingAFile) {
    struct Case {
        const char* what;
        RenderOptions options;
        RenderFailure::Kind kind;
    };
    // The sound ends at 2.0 s and has channels 0 to 2. One bad channel refuses the request even
    // beside a good one. NaN needs its own row because ordinary comparisons with it are false, so
    // a simple "end before start" test would let it through.
    const Case cases[] = {
        {"end after the sound",
         {.start_seconds = 1.0, .end_seconds = 2.5},
         RenderFailure::Kind::BadRange},
        {"negative start",
         {.start_seconds = -0.1, .end_seconds = 1.0},
         RenderFailure::Kind::BadRange},
        {"empty range", {.start_seconds = 1.0, .end_seconds = 1.0}, RenderFailure::Kind::BadRange},
        {"end before start",
         {.start_seconds = 1.0, .end_seconds = 0.5},
         RenderFailure::Kind::BadRange},
        {"not finite", {.start_seconds = 0.0, .end_seconds = NAN}, RenderFailure::Kind::BadRange},
        {"channel 3 of three", {.channels = {0, 3}}, RenderFailure::Kind::BadChannels},
    };
    for (const auto& c : cases) {
        const auto outcome = render_clip(source_, renders_, c.options);
        ASSERT_TRUE(std::holds_alternative<RenderFailure>(outcome)) << c.what;
        EXPECT_EQ(std::get<RenderFailure>(outcome).kind, c.kind) << c.what;
    }
    // Counted after the loop, so it covers the refusals together.
    EXPECT_EQ(files_in(renders_), 0U);
}

TEST_F(ClipRender, AcceptsAnEndRoundedPastTheLastFrameAndRefusesNonAudio) {
    // 2.0004 s is frame 2000.4, which rounds to the last valid end, 2000. An end of 2.5 s is
    // refused in the test above.
    EXPECT_TRUE(std::holds_alternative<RenderedClip>(
        render_clip(source_, renders_, {.start_seconds = 1.5, .end_seconds = 2.0004})));
    testing::write_text_file(dir_.path() / "lib" / "notes.wav", "not audio");
    const auto outcome = render_clip(dir_.path() / "lib" / "notes.wav", renders_, {});
    ASSERT_TRUE(std::holds_alternative<RenderFailure>(outcome));
    EXPECT_EQ(std::get<RenderFailure>(outcome).kind, RenderFailure::Kind::Unreadable);
    // The one file is the first render's; the unreadable source added none.
    EXPECT_EQ(files_in(renders_), 1U);
}

TEST_F(ClipRender, KeepsTheSampleFormatOfAWaveSource) {
    const fs::path pcm = dir_.path() / "lib" / "pcm24.wav";
    testing::write_sound(
        pcm, testing::SoundSpec(2, kRate, 100, SF_FORMAT_WAV | SF_FORMAT_PCM_24, marked));
    const auto outcome = render_clip(pcm, renders_, {.channels = {1}});
    ASSERT_TRUE(std::holds_alternative<RenderedClip>(outcome));
    auto opened = SoundFile::open(std::get<RenderedClip>(outcome).path);
    // The format value joins container and sample type, so this checks both. Picking a single
    // channel means the samples had to be written anew, still as 24-bit.
    EXPECT_EQ(std::get<SoundFile>(opened).info().format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
}

} // namespace
} // namespace quillarby::sidecar
