/*
 * Tests the preview player against an output that counts frames instead of sounding them, and then
 * the silent output by itself. The player opens its output through a factory and writes blocks to
 * it, while a shared log records the frames and can hold playback at a gate, so a test can look at
 * a state that stands still. Commands carry an owner and an id that decide whether they take
 * effect. Waits are bounded, so a stuck player fails a test instead of hanging it there.
 */
#include "preview/preview_player.h"
#include "sound_fixtures.h"
#include "temp_dir.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <gtest/gtest.h>
#include <thread>

namespace quillarby::sidecar {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
using testing::write_sound;

/// What the test output saw, shared with the test.
struct OutputLog {
    // Guards the fields below, which the writing side changes while the test reads them. Tests set
    // the gate without it, but before the first play, when no output exists yet.
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t frames = 0;
    std::vector<float> first_frame;
    /// write() blocks once this many frames were taken, until interrupted.
    std::size_t gate = SIZE_MAX;
    bool blocked = false;
    int outputs_opened = 0;
};

/// Takes frames as fast as they come (no real time), optionally holding at a gate.
class TestOutput : public AudioOutput {
public:
    explicit TestOutput(std::shared_ptr<OutputLog> log) : log_(std::move(log)) {}

    bool write(const float* stereo, std::size_t frames) override {
        std::unique_lock lock(log_->mutex);
        // The gate is checked before a block is taken, so the block that crosses it is still
        // counted whole and the total may end above the gate. Waiting releases the mutex, which
        // lets the test read the log meanwhile. False tells the player that the block was not
        // taken.
        if (log_->frames >= log_->gate) {
            log_->blocked = true;
            log_->changed.notify_all();
            log_->changed.wait(lock, [&] { return interrupted_; });
            log_->blocked = false;
            return false;
        }
        // Samples are interleaved, left then right. The first frame is kept until a test clears
        // it.
        if (log_->first_frame.empty()) {
            log_->first_frame = {stereo[0], stereo[1]};
        }
        log_->frames += frames;
        log_->changed.notify_all();
        return true;
    }
    // Frames count as played once written, so nothing is left to wait for.
    void drain() override {}
    void interrupt() override {
        // The flag is set under the mutex that write() waits with; otherwise the wake-up could
        // fall between its check and its sleep and be lost.
        std::lock_guard lock(log_->mutex);
        interrupted_ = true;
        log_->changed.notify_all();
    }
    std::string clock_source() const override { return "test_frames"; }

private:
    std::shared_ptr<OutputLog> log_;
    bool interrupted_ = false;
};

class SidecarPreviewPlayer : public ::testing::Test {
protected:
    SidecarPreviewPlayer() {
        // One second at 8 kHz; left 0.5, right -0.25.
        write_sound(stereo_, {2, 8000, 8000, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                              [](long, int channel) { return channel == 0 ? 0.5 : -0.25; }});
    }

    PreviewPlay play(std::string owner, double id) const {
        PreviewPlay command;
        command.owner = std::move(owner);
        command.file = stereo_;
        command.command_id = id;
        return command;
    }

    static PreviewStatus status_of(const std::variant<PreviewStatus, PreviewFailure>& outcome) {
        // Throwing makes an unexpected refusal fail the test with the player's own message.
        if (const auto* failure = std::get_if<PreviewFailure>(&outcome)) {
            throw std::runtime_error(failure->message);
        }
        return std::get<PreviewStatus>(outcome);
    }

    /// Waits (at most 10 s) until the player's status satisfies `done`.
    PreviewStatus wait_for(const std::function<bool(const PreviewStatus&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto status = player_.status();
            if (done(status)) {
                return status;
            }
            std::this_thread::sleep_for(2ms);
        }
        // Records the failure but doesn't end the test; the caller goes on with the latest status.
        ADD_FAILURE() << "the player never reached the state";
        return player_.status();
    }

    /// Waits until the output holds at its gate; answers the frames it took.
    std::size_t wait_at_gate() {
        // The count stays valid after the lock is released, because a held output takes no more
        // frames until it is interrupted.
        std::unique_lock lock(log_->mutex);
        EXPECT_TRUE(log_->changed.wait_for(lock, 10s, [&] { return log_->blocked; }));
        return log_->frames;
    }

    TempDir dir_;
    std::filesystem::path stereo_ = dir_.path() / "stereo.wav";
    std::shared_ptr<OutputLog> log_ = std::make_shared<OutputLog>();
    // The factory holds its own share of the log instead of the fixture's address. The player is
    // declared last and so destroyed first, while its sound file still exists.
    PreviewPlayer player_{[log = log_](int) {
        std::lock_guard lock(log->mutex);
        ++log->outputs_opened;
        return std::make_unique<TestOutput>(log);
    }};
};

TEST_F(SidecarPreviewPlayer, PlaysToTheRangeEndAndStops) {
    // Without a range start of its own, the range begins at the start position. From 0.25 s to 0.5
    // s at 8000 frames a second makes 2000 frames.
    auto command = play("sounds", 7);
    command.start = 0.25;
    command.end = 0.5;
    const auto started = status_of(player_.play(command));
    EXPECT_EQ(started.owner, "sounds");
    EXPECT_EQ(started.command_id, 7);
    EXPECT_DOUBLE_EQ(started.duration, 1.0);
    EXPECT_DOUBLE_EQ(started.range_start, 0.25);
    EXPECT_DOUBLE_EQ(started.range_end, 0.5);
    EXPECT_EQ(started.clock_source, "test_frames");

    const auto ended = wait_for([](const auto& s) { return s.state == "stopped"; });
    EXPECT_FALSE(ended.playing);
    EXPECT_DOUBLE_EQ(ended.position, 0.5);
    EXPECT_EQ(ended.command_id, 7);
    // Locked after the player has stopped, since write() needs the same mutex to get there.
    std::lock_guard lock(log_->mutex);
    EXPECT_EQ(log_->frames, 2000u);
}

TEST_F(SidecarPreviewPlayer, LoopsWithinTheRange) {
    // Holding the output freezes the position, so it can be compared exactly. With 8000 frames
    // taken, 1 s has played: 0.1 + 1.0 modulo 0.2 leaves 0.1, which puts the position at 0.2 s.
    log_->gate = 8000;
    auto command = play("sounds", 1);
    command.start = 0.2;
    command.range_start = 0.1;
    command.end = 0.3;
    command.loop = true;
    status_of(player_.play(command));
    const std::size_t taken = wait_at_gate();
    ASSERT_GE(taken, 8000u);
    const auto status = player_.status();
    EXPECT_EQ(status.state, "playing");
    EXPECT_TRUE(status.loop);
    // Position = range start + (start − range start + frames taken) modulo the range length.
    const double expected = 0.1 + std::fmod(0.1 + static_cast<double>(taken) / 8000.0, 0.2);
    EXPECT_NEAR(status.position, expected, 1e-9);
    EXPECT_GE(status.position, 0.1);
    EXPECT_LT(status.position, 0.3);
}

TEST_F(SidecarPreviewPlayer, AnotherOwnerTakesThePlayerOverAndOldCommandsChangeNothing) {
    log_->gate = 0; // playback holds until stopped
    status_of(player_.play(play("sounds", 100)));
    // Ids are compared per owner: 5 is accepted after 100 because the chat has its own sequence,
    // while 99 from the first owner is outdated. An outdated command is answered with the current
    // status, not with a failure.
    const auto chat = status_of(player_.play(play("chat", 5)));
    EXPECT_EQ(chat.owner, "chat");
    EXPECT_EQ(chat.command_id, 5);
    EXPECT_EQ(chat.state, "playing");

    // An answer to an older command of an owner leaves everything as it is.
    const auto stale = status_of(player_.play(play("sounds", 99)));
    EXPECT_EQ(stale.owner, "chat");
    EXPECT_EQ(stale.command_id, 5);
    const auto stale_stop = player_.stop("sounds", 50);
    EXPECT_EQ(stale_stop.state, "playing");

    // A stop of the other owner takes the player over and stops it.
    const auto stopped = player_.stop("sounds", 101);
    EXPECT_EQ(stopped.owner, "sounds");
    EXPECT_EQ(stopped.command_id, 101);
    EXPECT_EQ(stopped.state, "stopped");
    EXPECT_FALSE(stopped.playing);
    EXPECT_EQ(player_.status().state, "stopped");

    // Repeating the latest id is allowed (the chat re-sends it with a volume change).
    status_of(player_.play(play("chat", 6)));
    PreviewConfigure volume;
    volume.owner = "chat";
    volume.command_id = 6;
    volume.volume = 0.5;
    const auto configured = status_of(player_.configure(volume));
    EXPECT_EQ(configured.command_id, 6);
    EXPECT_EQ(configured.state, "playing");
}

TEST_F(SidecarPreviewPlayer, ConfiguresThePlaybackOfItsOwner) {
    log_->gate = 0;
    status_of(player_.play(play("projects", 10)));
    // Fields that are set change the running playback, which goes on playing with them.
    PreviewConfigure change;
    change.owner = "projects";
    change.command_id = 11;
    change.rate = 2.0;
    change.loop = true;
    const auto configured = status_of(player_.configure(change));
    EXPECT_EQ(configured.command_id, 11);
    EXPECT_DOUBLE_EQ(configured.rate, 2.0);
    EXPECT_TRUE(configured.loop);
    EXPECT_EQ(configured.state, "playing");

    // The file has channels 0 and 1, so 2 is out of range.
    change.channels = std::vector<int>{2};
    change.command_id = 12;
    EXPECT_EQ(std::get<PreviewFailure>(player_.configure(change)).kind,
              PreviewFailure::Kind::BadChannels);

    // A configure of another owner takes over: what played stops.
    PreviewConfigure other;
    other.owner = "sounds";
    other.command_id = 1;
    const auto taken = status_of(player_.configure(other));
    EXPECT_EQ(taken.owner, "sounds");
    EXPECT_EQ(taken.state, "stopped");
}

TEST_F(SidecarPreviewPlayer, MixesChannelsRateAndVolume) {
    // No channels means the file as it is; one channel feeds both sides. Mono averages: (0.5 -
    // 0.25) / 2 is 0.125. Swapped at half volume, left is -0.25 * 0.5 = -0.125 and right 0.25. The
    // rate divides the frames: 8000 / 2 is 4000, and 8000 / 0.5 is 16000.
    const struct {
        std::vector<int> channels;
        bool mono;
        double volume;
        double rate;
        float left, right;
        std::size_t frames; // for the whole second
    } cases[] = {
        {{}, false, 1.0, 1.0, 0.5f, -0.25f, 8000},  {{1}, false, 1.0, 1.0, -0.25f, -0.25f, 8000},
        {{}, true, 1.0, 1.0, 0.125f, 0.125f, 8000}, {{1, 0}, false, 0.5, 1.0, -0.125f, 0.25f, 8000},
        {{}, false, 1.0, 2.0, 0.5f, -0.25f, 4000},  {{}, false, 1.0, 0.5, 0.5f, -0.25f, 16000},
    };
    double id = 1;
    for (const auto& c : cases) {
        {
            // The log serves all rows and must be emptied between them. The lock ends with this
            // block, because playback needs it for writing.
            std::lock_guard lock(log_->mutex);
            log_->frames = 0;
            log_->first_frame.clear();
        }
        // The id has to rise, since an older one would be ignored and the row would check nothing.
        auto command = play("sounds", id++);
        command.channels = c.channels;
        command.mono = c.mono;
        command.volume = c.volume;
        command.rate = c.rate;
        status_of(player_.play(command));
        wait_for([](const auto& s) { return s.state == "stopped"; });
        std::lock_guard lock(log_->mutex);
        ASSERT_EQ(log_->first_frame.size(), 2u);
        EXPECT_FLOAT_EQ(log_->first_frame[0], c.left);
        EXPECT_FLOAT_EQ(log_->first_frame[1], c.right);
        EXPECT_EQ(log_->frames, c.frames);
    }
}

TEST_F(SidecarPreviewPlayer, RefusesWhatItCannotPlay) {
    const auto text = dir_.path() / "text.wav";
    testing::write_text_file(text, "no audio here");
    auto unreadable = play("sounds", 1);
    unreadable.file = text;
    EXPECT_EQ(std::get<PreviewFailure>(player_.play(unreadable)).kind,
              PreviewFailure::Kind::Unreadable);

    auto channels = play("sounds", 2);
    channels.channels = {0, 2};
    EXPECT_EQ(std::get<PreviewFailure>(player_.play(channels)).kind,
              PreviewFailure::Kind::BadChannels);

    // The range is empty, as its start lies behind its end.
    auto range = play("sounds", 3);
    range.range_start = 0.6;
    range.end = 0.4;
    EXPECT_EQ(std::get<PreviewFailure>(player_.play(range)).kind, PreviewFailure::Kind::BadRange);

    // None of them opened the output or disturbed the idle player.
    EXPECT_EQ(log_->outputs_opened, 0);
    EXPECT_EQ(player_.status().state, "stopped");
}

TEST_F(SidecarPreviewPlayer, WithoutAnAudioOutputSaysWhyInsteadOfPlaying) {
    // A factory that returns a string reports why no output could be opened. The player passes
    // this on as a status in the error state, not as a PreviewFailure, so status_of doesn't throw.
    // Position and duration are still filled in.
    PreviewPlayer player(
        [](int) -> OpenedOutput { return std::string("No audio output device is available."); });
    auto command = play("sounds", 20);
    command.start = 0.25;
    const auto answered = status_of(player.play(command));
    EXPECT_EQ(answered.state, "error");
    EXPECT_FALSE(answered.playing);
    EXPECT_EQ(answered.error, "No audio output device is available.");
    EXPECT_EQ(answered.owner, "sounds");
    EXPECT_EQ(answered.command_id, 20);
    EXPECT_DOUBLE_EQ(answered.position, 0.25);
    EXPECT_DOUBLE_EQ(answered.duration, 1.0);
    // The status says so until the next command; a stop clears it.
    const auto polled = player.status();
    EXPECT_EQ(polled.state, "error");
    EXPECT_EQ(polled.error, "No audio output device is available.");
    const auto stopped = player.stop("sounds", 21);
    EXPECT_EQ(stopped.state, "stopped");
    EXPECT_EQ(stopped.error, "");
}

// At 1000 frames a second, 100 frames last 100 ms, so two writes take about 200 ms; the 190 ms
// bound leaves a little slack. The buffers hold two floats per frame.
TEST(SidecarSilentOutput, TakesFramesInRealTimeAndStopsAtOnce) {
    auto output = make_silent_output(1000);
    const std::vector<float> block(2 * 100, 0.0f);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(output->write(block.data(), 100));
    ASSERT_TRUE(output->write(block.data(), 100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);

    // Interrupts from a second thread, because the long write keeps this one busy. The 30 s bound
    // is wide enough for a slow machine, yet half of the full minute.
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        output->interrupt();
    });
    const std::vector<float> long_block(2 * 60000, 0.0f);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(output->write(long_block.data(), 60000)); // a minute, cut short
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
    EXPECT_EQ(output->clock_source(), "silent_clock");
}

} // namespace
} // namespace quillarby::sidecar
