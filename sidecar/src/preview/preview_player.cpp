/*
 * Plays one sound at a time for several owners. A command passes the command-id check and its
 * values are validated under the player's mutex; play() then opens an output and starts a Session,
 * whose thread reads the file, interpolates and mixes it to stereo, and writes blocks to the
 * output. The thread publishes its position, end and failure, and status_locked() lays these over
 * idle_, the status kept for when no session exists. Ending a session saves its last status into
 * idle_ and joins the thread before anything else starts.
 */
#include "preview/preview_player.h"

#include "sound/sound_file.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace quillarby::sidecar {

namespace {

/// Output frames per write: about 10 ms at common rates, so a stop takes effect at once.
constexpr std::size_t kPreviewBlockFrames = 512;
/// Source frames decoded per read.
constexpr sf_count_t kReadFrames = 4096;

// The settings that can change while a sound plays. An empty channel list selects all of the
// file's channels.
struct Mix {
    double rate = 1.0;
    double volume = 1.0;
    bool loop = false;
    std::vector<int> channels;
    bool mono = false;
};

} // namespace

/// One sound playing: a thread that reads, mixes and hands blocks to the output.
class PreviewPlayer::Session {
public:
    // The thread starts in the body, once every member is initialised, because run() uses them at
    // once.
    Session(SoundFile file, std::unique_ptr<AudioOutput> output, double start_frame,
            double range_start_frame, double range_end_frame, Mix mix)
        : file_(std::move(file)), output_(std::move(output)),
          clock_source_(output_->clock_source()), range_start_(range_start_frame),
          range_end_(range_end_frame), mix_(std::move(mix)), position_(start_frame) {
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }

    // The stop is requested before the interrupt, so that run() can tell the write() it makes fail
    // from a real output failure. Joining here keeps the file and the output alive until the
    // thread has left them.
    ~Session() {
        thread_.request_stop();
        output_->interrupt();
        thread_.join();
    }

    double position_frames() const { return position_.load(); }
    bool finished() const { return finished_.load(); }
    std::optional<std::string> failure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    const std::string& clock_source() const { return clock_source_; }
    int sample_rate() const { return file_.info().samplerate; }
    int channels() const { return file_.info().channels; }

    // Fields that are not set keep their value. The thread copies the mix at the start of each
    // block, so a change is heard from the next block on.
    void update(const PreviewConfigure& change) {
        std::lock_guard lock(mutex_);
        if (change.rate) {
            mix_.rate = *change.rate;
        }
        if (change.volume) {
            mix_.volume = *change.volume;
        }
        if (change.loop) {
            mix_.loop = *change.loop;
        }
        if (change.channels) {
            mix_.channels = *change.channels;
        }
        if (change.mono) {
            mix_.mono = *change.mono;
        }
    }

    Mix mix() const {
        std::lock_guard lock(mutex_);
        return mix_;
    }

private:
    /// Makes frames `first` and `first + 1` readable from the buffer; false at the end of the
    /// file or on a read error.
    bool load(std::int64_t first) {
        const std::int64_t total = file_.info().frames;
        if (first >= total) {
            return false;
        }
        // Both frames must be buffered. With frames 0 to 4095 loaded, 4094 is served from the
        // buffer, while 4095 needs 4096 as well and causes a new read starting at 4095. A loop's
        // jump back is handled by the same seek.
        if (first >= buffer_start_ && first + 1 < buffer_start_ + buffer_frames_) {
            return true;
        }
        if (first + 1 >= total && first >= buffer_start_ &&
            first < buffer_start_ + buffer_frames_) {
            return true; // the last frame: interpolation uses it alone
        }
        if (sf_seek(file_.handle(), first, SEEK_SET) < 0) {
            return false;
        }
        const int channels = file_.info().channels;
        buffer_.resize(static_cast<std::size_t>(kReadFrames) * static_cast<std::size_t>(channels));
        const sf_count_t got = sf_readf_float(file_.handle(), buffer_.data(), kReadFrames);
        buffer_start_ = first;
        // A read may return fewer frames than asked for, so the count is kept and the rest of the
        // buffer is not used.
        buffer_frames_ = std::max<sf_count_t>(got, 0);
        return buffer_frames_ > 0;
    }

    float sample_at(std::int64_t frame, int channel) const {
        // Past the last buffered frame, that frame is repeated, so interpolating at the end of the
        // file blends it with itself.
        const std::int64_t index = std::min(frame, buffer_start_ + buffer_frames_ - 1);
        return buffer_[static_cast<std::size_t>(index - buffer_start_) *
                           static_cast<std::size_t>(file_.info().channels) +
                       static_cast<std::size_t>(channel)];
    }

    /// The selected channels' average at the position, split in two halves for left and right
    /// (one half for mono or a single channel).
    void mix_frame(const Mix& mix, double position, float& left, float& right) {
        // Linear interpolation between neighbouring frames: at position 10.25, with 0.2 in frame
        // 10 and 0.6 in frame 11, the value is 0.2 + 0.4 * 0.25 = 0.3.
        const auto first = static_cast<std::int64_t>(std::floor(position));
        const float fraction = static_cast<float>(position - static_cast<double>(first));
        const int channels = file_.info().channels;
        const auto value = [&](int channel) {
            const float a = sample_at(first, channel);
            const float b = sample_at(first + 1, channel);
            return a + (b - a) * fraction;
        };
        // A member rather than a local, so its memory is reused instead of being allocated for
        // each frame.
        selected_.clear();
        for (const int channel : mix.channels) {
            if (channel >= 0 && channel < channels) {
                selected_.push_back(channel);
            }
        }
        // When no selected channel exists in the file, all channels are used, which also keeps the
        // left count above zero for the division below.
        if (selected_.empty()) {
            for (int channel = 0; channel < channels; ++channel) {
                selected_.push_back(channel);
            }
        }
        float sums[2] = {0.0f, 0.0f};
        int counts[2] = {0, 0};
        const bool fold = mix.mono || selected_.size() == 1;
        for (std::size_t i = 0; i < selected_.size(); ++i) {
            // Sides alternate by place in the selection, not by channel number: channels 0, 1 and
            // 2 put the average of 0 and 2 on the left and 1 on the right.
            const std::size_t side = fold ? 0 : i % 2;
            sums[side] += value(selected_[i]);
            ++counts[side];
        }
        const auto gain = static_cast<float>(mix.volume);
        // Averaging comes before the gain and the clamp after it: two samples that sum to 1.2
        // average 0.6, and a volume of 2 gives 1.2, which is cut to 1.
        left = std::clamp(sums[0] / static_cast<float>(counts[0]) * gain, -1.0f, 1.0f);
        right = fold ? left
                     : std::clamp(sums[1] / static_cast<float>(std::max(counts[1], 1)) * gain,
                                  -1.0f, 1.0f);
    }

    void fail(std::string why) {
        std::lock_guard lock(mutex_);
        // An output may give no reason; the status should still have a text to show.
        failure_ = why.empty() ? std::string("The audio output failed.") : std::move(why);
    }

    void run(const std::stop_token& stop) {
        std::vector<float> block(kPreviewBlockFrames * 2);
        double position = position_.load();
        while (!stop.stop_requested()) {
            // One copy per block keeps the settings constant within it and avoids taking the lock
            // for each frame.
            const Mix mix = this->mix();
            std::size_t produced = 0;
            bool ended = false;
            while (produced < kPreviewBlockFrames) {
                if (position >= range_end_) {
                    const double length = range_end_ - range_start_;
                    // An empty range ends even with loop set; otherwise this loop would never move
                    // on.
                    if (mix.loop && length > 0.0) {
                        // Keeps the overshoot so that the loop stays in time: with a range of 100
                        // to 200, position 205 becomes 105. The check below catches a result that
                        // rounding puts outside the range.
                        position = range_start_ + std::fmod(position - range_start_, length);
                        if (position >= range_end_ || position < range_start_) {
                            position = range_start_;
                        }
                    } else {
                        ended = true;
                        break;
                    }
                }
                if (!load(static_cast<std::int64_t>(std::floor(position)))) {
                    ended = true;
                    break;
                }
                mix_frame(mix, position, block[produced * 2], block[produced * 2 + 1]);
                ++produced;
                position += mix.rate;
            }
            // A block cut short by the end is written with the frames it has; an empty one is
            // skipped.
            if (produced > 0 && !output_->write(block.data(), produced)) {
                // After a stop request, a failed write is the expected effect of interrupt() and
                // not an error to report.
                if (!stop.stop_requested()) {
                    fail(output_->error());
                }
                return;
            }
            // Counts frames handed to the output, which may not have been heard yet. The last step
            // can overshoot, so the end is capped: from 199 at rate 2 with the range ending at
            // 200, 201 is stored as 200.
            position_.store(ended ? std::max(range_start_, std::min(position, range_end_))
                                  : position);
            if (ended) {
                // Draining comes first, so the status stays "playing" until the output has played
                // what it was given.
                output_->drain();
                position_.store(range_end_);
                finished_.store(true);
                return;
            }
        }
    }

    SoundFile file_;
    std::unique_ptr<AudioOutput> output_;
    // Initialised from output_, so it must stay declared after it.
    const std::string clock_source_;
    const double range_start_;
    const double range_end_;

    mutable std::mutex mutex_;
    Mix mix_;
    std::optional<std::string> failure_;

    // Atomic, so the status can read the position while the thread writes blocks.
    std::atomic<double> position_;
    std::atomic<bool> finished_{false};
    // This buffer, its bounds and selected_ are used by the playing thread alone and need no lock.
    std::vector<float> buffer_;
    std::int64_t buffer_start_ = 0;
    std::int64_t buffer_frames_ = 0;
    std::vector<int> selected_;
    std::jthread thread_;
};

PreviewPlayer::PreviewPlayer(AudioOutputFactory outputs) : outputs_(std::move(outputs)) {}

PreviewPlayer::~PreviewPlayer() {
    std::lock_guard lock(mutex_);
    session_.reset();
}

// Refuses a command older than the owner's latest; ids of different owners are not compared. After
// 5, command 4 is refused, while 5 again or 6 is accepted. The caller holds mutex_.
bool PreviewPlayer::accept(const std::string& owner, double command_id) {
    auto [it, inserted] = latest_command_.try_emplace(owner, command_id);
    if (!inserted) {
        if (command_id < it->second) {
            return false;
        }
        it->second = command_id;
    }
    return true;
}

void PreviewPlayer::end_session() {
    if (!session_) {
        return;
    }
    // The status is taken while the session still exists, so its last position and any error
    // outlive it; an "error" state is kept as it is. Resetting the session then waits for its
    // thread.
    idle_ = status_locked();
    session_.reset();
    idle_.playing = false;
    if (idle_.state == "playing") {
        idle_.state = "stopped";
    }
}

std::variant<PreviewStatus, PreviewFailure> PreviewPlayer::play(const PreviewPlay& command) {
    // The file is opened before the lock is taken, so a slow open does not hold up other commands
    // or status calls.
    return play(command, SoundFile::open(command.file));
}

std::variant<PreviewStatus, PreviewFailure>
PreviewPlayer::play(const PreviewPlay& command, std::variant<SoundFile, std::string> opened) {
    std::lock_guard lock(mutex_);
    if (!accept(command.owner, command.command_id)) {
        // An outdated command is not a failure: the caller gets the current status and nothing
        // changes.
        return status_locked();
    }
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return PreviewFailure{PreviewFailure::Kind::Unreadable,
                              "Cannot play this file: " + *reason};
    }
    SoundFile file = std::move(std::get<SoundFile>(opened));
    const SF_INFO info = file.info();
    // The file, channels and range are checked before the old session ends, so a rejected command
    // leaves the current sound playing, though its id already counts as the owner's latest.
    for (const int channel : command.channels) {
        if (channel < 0 || channel >= info.channels) {
            return PreviewFailure{PreviewFailure::Kind::BadChannels,
                                  "The file has no channel " + std::to_string(channel) + "."};
        }
    }
    const double rate = info.samplerate;
    const double duration = static_cast<double>(std::max<sf_count_t>(info.frames, 0)) / rate;
    // Without a range start, the range begins where playback starts, and a loop returns there. For
    // a 10 s file, a start of 3 and an end of 12 give the range 3 to 10.
    const double range_start =
        std::clamp(command.range_start.value_or(command.start), 0.0, duration);
    const double end = std::clamp(command.end.value_or(duration), 0.0, duration);
    if (end < range_start) {
        return PreviewFailure{PreviewFailure::Kind::BadRange,
                              "The end of the range lies before its start."};
    }
    // The start may lie before the range: starting at 1 with a looped range of 3 to 5 plays 1 to 5
    // once and then repeats 3 to 5.
    const double start = std::clamp(command.start, 0.0, end);

    // The player now belongs to this command, whoever had it.
    end_session();
    // The former session is gone by now, so its output is released before a new one is opened.
    auto opened_output = outputs_(info.samplerate);
    // A fresh status drops the former command's error. It also serves as the base that
    // status_locked() completes while the session plays.
    idle_ = PreviewStatus{};
    idle_.owner = command.owner;
    idle_.duration = duration;
    idle_.range_start = range_start;
    idle_.range_end = end;
    idle_.rate = command.rate;
    idle_.loop = command.loop;
    idle_.command_id = command.command_id;
    idle_.position = start;
    if (auto* reason = std::get_if<std::string>(&opened_output)) {
        // Nothing plays: the status says why until the next command.
        idle_.state = "error";
        idle_.error = *reason;
        return status_locked();
    }
    auto output = std::move(std::get<std::unique_ptr<AudioOutput>>(opened_output));
    Mix mix{command.rate, command.volume, command.loop, command.channels, command.mono};
    // The session counts in source frames, so seconds are multiplied by the sample rate: 3 s at
    // 44100 Hz is frame 132300.
    session_ = std::make_unique<Session>(std::move(file), std::move(output), start * rate,
                                         range_start * rate, end * rate, std::move(mix));
    idle_.clock_source = session_->clock_source();
    return status_locked();
}

std::variant<PreviewStatus, PreviewFailure>
PreviewPlayer::configure(const PreviewConfigure& command) {
    std::lock_guard lock(mutex_);
    if (!accept(command.owner, command.command_id)) {
        return status_locked();
    }
    if (idle_.owner != command.owner) {
        // Another owner's command takes the player over: what played stops.
        end_session();
        idle_.owner = command.owner;
    }
    // Checked before any setting is applied, so a bad channel leaves rate, loop and mix unchanged.
    // After a takeover there is no session and hence no channel count to check against.
    if (session_ && command.channels) {
        for (const int channel : *command.channels) {
            if (channel < 0 || channel >= session_->channels()) {
                return PreviewFailure{PreviewFailure::Kind::BadChannels,
                                      "The file has no channel " + std::to_string(channel) + "."};
            }
        }
    }
    if (command.rate) {
        idle_.rate = *command.rate;
    }
    if (command.loop) {
        idle_.loop = *command.loop;
    }
    idle_.command_id = command.command_id;
    // Rate and loop are also kept in idle_ for the status; volume, channels and mono go to a live
    // session alone.
    if (session_) {
        session_->update(command);
    }
    return status_locked();
}

// An accepted stop ends the sound whoever owns it, and the caller becomes the owner. Unlike
// end_session(), it also clears an earlier error.
PreviewStatus PreviewPlayer::stop(const std::string& owner, double command_id) {
    std::lock_guard lock(mutex_);
    if (!accept(owner, command_id)) {
        return status_locked();
    }
    end_session();
    idle_.owner = owner;
    idle_.command_id = command_id;
    idle_.state = "stopped";
    idle_.playing = false;
    idle_.error.clear();
    return status_locked();
}

PreviewStatus PreviewPlayer::status() const {
    std::lock_guard lock(mutex_);
    return status_locked();
}

// The caller holds mutex_, which keeps the session from being replaced while it is read. Failure
// is tested before the finished flag, so an error is not reported as a plain stop.
PreviewStatus PreviewPlayer::status_locked() const {
    PreviewStatus status = idle_;
    if (!session_) {
        return status;
    }
    const double rate = session_->sample_rate();
    // Source frames divided by the file's sample rate give seconds in the sound, whatever the
    // playback rate.
    status.position = session_->position_frames() / rate;
    if (auto failure = session_->failure()) {
        status.state = "error";
        status.playing = false;
        status.error = *failure;
    } else if (session_->finished()) {
        status.state = "stopped";
        status.playing = false;
        status.position = status.range_end;
    } else {
        status.state = "playing";
        status.playing = true;
    }
    return status;
}

} // namespace quillarby::sidecar
