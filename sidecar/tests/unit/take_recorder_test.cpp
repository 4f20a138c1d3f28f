/*
 * Drives TakeRecorder with a sound file in place of a live input. Recording goes on in the
 * background after start(), so the tests poll status() through wait_for before they stop or
 * cancel. The take's file is followed on disk through stop, replacement by the next take, and
 * cancel.
 */
#include "record/take_recorder.h"
#include "sound/sound_file.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using testing::SoundSpec;
using testing::TempDir;

// The lambda keeps its own copy of the path and opens the file when called, so a missing file
// shows up as a refusal from start().
TakeRecorder::InputFactory fixture_input(const fs::path& file) {
    return [file]() { return open_file_input(file); };
}

// Gives up silently after ten seconds; the expectations that follow a call are what report a
// condition that was not met.
void wait_for(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(TakeRecorder, RecordsUpToItsMaximumAndKeepsTheTake) {
    TempDir dir;
    const fs::path input = dir.path() / "input.wav";
    testing::write_sound(input, SoundSpec(2, 8000, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                          [](long f, int) { return 0.5 * std::sin(f * 0.1); }));
    TakeRecorder recorder(dir.path() / "takes", fixture_input(input));
    // start() returns a refusal or nothing, so an empty optional means that recording began.
    ASSERT_FALSE(recorder.start(0.25).has_value());
    const auto busy = recorder.start(0.25);
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(busy->refusal, TakeRecorder::StartRefusal::Busy);

    wait_for([&] { return recorder.status().max_reached; });
    const RecordingStatus status = recorder.status();
    EXPECT_TRUE(status.active) << "a take at its maximum waits for its stop";
    EXPECT_NEAR(status.duration, 0.25, 0.01);
    EXPECT_GT(status.level, 0.1);
    EXPECT_FALSE(status.peaks.empty());

    const auto take = recorder.stop();
    ASSERT_TRUE(take.has_value());
    EXPECT_TRUE(recorder.is_take(take->path));
    EXPECT_FALSE(recorder.is_take(input));
    auto opened = SoundFile::open(take->path);
    ASSERT_TRUE(std::holds_alternative<SoundFile>(opened));
    // At 8000 frames a second, 0.25 s makes exactly 2000 frames: the take is cut at its maximum
    // even though the input goes on.
    EXPECT_EQ(std::get<SoundFile>(opened).info().frames, 2000);
    EXPECT_FALSE(recorder.status().active);
    EXPECT_FALSE(recorder.stop().has_value());

    // The next take replaces it.
    ASSERT_FALSE(recorder.start(0.1).has_value());
    // The earlier file goes when the next take starts, so a caller who wants to keep a take must
    // copy it before that.
    EXPECT_FALSE(fs::exists(take->path));
    EXPECT_FALSE(recorder.is_take(take->path));
    ASSERT_TRUE(recorder.cancel());
}

TEST(TakeRecorder, CancelRemovesTheTakeAndAnUnreadableInputRefusesToStart) {
    TempDir dir;
    const fs::path input = dir.path() / "input.wav";
    testing::write_sound(input, SoundSpec(1, 8000, 80000));
    TakeRecorder recorder(dir.path() / "takes", fixture_input(input));
    ASSERT_FALSE(recorder.start(5).has_value());
    // Waiting for some recorded sound makes sure that cancel has a take in progress to remove.
    wait_for([&] { return recorder.status().duration > 0.05; });
    EXPECT_TRUE(recorder.cancel());
    EXPECT_FALSE(recorder.cancel());
    EXPECT_TRUE(fs::is_empty(dir.path() / "takes"));

    TakeRecorder broken(dir.path() / "takes", fixture_input(dir.path() / "missing.wav"));
    const auto refused = broken.start(1);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->refusal, TakeRecorder::StartRefusal::InputFailed);
    EXPECT_FALSE(broken.status().active);
}

} // namespace
} // namespace quillarby::sidecar
