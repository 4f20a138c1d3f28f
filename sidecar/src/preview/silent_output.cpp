// The silent clock: frames are taken at the pace they would be heard, and heard by no one.

#include "preview/audio_output.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillarby::sidecar {

namespace {

// Each write() blocks until its frames would have finished sounding, so a caller advances at
// playback speed without a device. interrupt() may come from another thread to end that wait.
class SilentOutput : public AudioOutput {
public:
    explicit SilentOutput(int sample_rate) : sample_rate_(sample_rate) {}

    bool write(const float*, std::size_t frames) override {
        std::unique_lock lock(mutex_);
        if (submitted_ == 0) {
            started_ = Clock::now();
        }
        submitted_ += frames;
        // The deadline comes from the running total, so late wake-ups do not add up: at 48000 Hz,
        // two writes of 480 frames end 10 ms and 20 ms after the start.
        const auto due =
            started_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                           static_cast<double>(submitted_) / sample_rate_));
        woken_.wait_until(lock, due, [&] { return interrupted_; });
        return !interrupted_;
    }

    // Nothing is left to wait for, as write() returns only once its frames are due or it was
    // interrupted.
    void drain() override {}

    void interrupt() override {
        std::lock_guard lock(mutex_);
        // Nothing resets this flag, so later writes return false at once.
        interrupted_ = true;
        woken_.notify_all();
    }

    std::string clock_source() const override { return "silent_clock"; }

private:
    using Clock = std::chrono::steady_clock;
    const int sample_rate_;
    std::mutex mutex_;
    std::condition_variable woken_;
    Clock::time_point started_;
    std::size_t submitted_ = 0;
    bool interrupted_ = false;
};

} // namespace

std::unique_ptr<AudioOutput> make_silent_output(int sample_rate) {
    return std::make_unique<SilentOutput>(sample_rate);
}

} // namespace quillarby::sidecar
