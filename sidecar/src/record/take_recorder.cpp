/*
 * Runs one take at a time: start() opens the input and hands it to a capture thread, which writes
 * the WAV file block by block and publishes length, level and peaks in status_. stop() and
 * cancel() raise stopping_, join that thread and then keep or remove the file. mutex_ guards what
 * both sides share, while control_ is taken before it and held across the join. A take whose
 * capture ended by itself stays active until stop() or cancel() is called.
 */
#include "record/take_recorder.h"

#include "app/wall_clock.h"
#include "sound/sound_file.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <sndfile.h>
#include <system_error>

namespace quillarby::sidecar {

namespace {

namespace fs = std::filesystem;

/// Frames read per block: about 21 ms at 48 kHz, one peak of the live waveform each.
constexpr std::size_t kRecordBlockFrames = 1024;
/// The live peaks are folded to at most this many points.
constexpr std::size_t kMaxPeaks = 480;

using WriteHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// The seconds since the epoch alone would repeat for two takes begun within one second, so a
// random number from 0 to 99999 is added.
std::string take_name() {
    std::random_device random;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return "Take " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) +
           "-" + std::to_string(random() % 100000) + ".wav";
}

// Keeps the loudest peak of each group, so a short hit stays visible in a long take. With 960
// peaks, numbers 0 and 1 share slot 0 and numbers 958 and 959 share slot 479; the index stays
// below kMaxPeaks because i is below the size.
std::vector<double> folded(const std::vector<double>& peaks) {
    if (peaks.size() <= kMaxPeaks) {
        return peaks;
    }
    std::vector<double> out(kMaxPeaks, 0.0);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        auto& slot = out[i * kMaxPeaks / peaks.size()];
        slot = std::max(slot, peaks[i]);
    }
    return out;
}

} // namespace

TakeRecorder::TakeRecorder(fs::path folder, InputFactory open_input)
    : folder_(std::move(folder)), open_input_(std::move(open_input)) {}

// The flag must be raised before the join, or the wait would last until the take's maximum length.
// A std::thread destroyed while still joinable ends the program.
TakeRecorder::~TakeRecorder() {
    stopping_ = true;
    join();
}

void TakeRecorder::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::optional<TakeRecorder::StartError> TakeRecorder::start(double max_seconds) {
    std::lock_guard control(control_);
    std::lock_guard lock(mutex_);
    if (status_.active) {
        return StartError{StartRefusal::Busy, "A take is already being recorded."};
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    // Opened before anything is changed: when the input fails, the last take's file and its entry
    // in takes_ are still there.
    auto opened = open_input_();
    if (auto* reason = std::get_if<std::string>(&opened)) {
        return StartError{StartRefusal::InputFailed,
                          "The audio input could not be opened: " + *reason};
    }
    std::error_code error;
    // A new take replaces the last one: the page forgets it and nothing else reads it.
    for (const auto& old : takes_) {
        fs::remove(old, error);
    }
    takes_.clear();
    fs::create_directories(folder_, error);
    current_ = folder_ / take_name();
    status_ = RecordingStatus{};
    status_.active = true;
    status_.started_at = now_seconds();
    stopping_ = false;
    write_error_.clear();
    // mutex_ is still held here, so the new thread waits at its first lock until start() returns
    // and then finds current_ and status_ set.
    thread_ = std::thread(&TakeRecorder::capture, this,
                          std::move(std::get<std::unique_ptr<AudioInput>>(opened)), max_seconds);
    return std::nullopt;
}

// Keeps the full list of peaks to itself and publishes only a folded copy, so each fold starts
// from the original values and not from an earlier fold.
void TakeRecorder::capture(std::unique_ptr<AudioInput> input, double max_seconds) {
    const int rate = input->sample_rate();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    fs::path path;
    {
        std::lock_guard lock(mutex_);
        path = current_;
    }
    WriteHandle file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) {
        std::lock_guard lock(mutex_);
        write_error_ = sf_strerror(nullptr);
        status_.max_reached = true;
        return;
    }
    const auto max_frames = static_cast<std::int64_t>(std::ceil(max_seconds * rate));
    std::int64_t written = 0;
    std::vector<float> block(kRecordBlockFrames);
    std::vector<double> peaks;
    while (!stopping_ && written < max_frames) {
        // The last block is cut to fit the limit: 0.5 s at 44100 Hz is 22050 frames, read as 21
        // blocks of 1024 and one of 546.
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(kRecordBlockFrames, max_frames - written));
        if (!input->read(block.data(), want)) {
            break;
        }
        sf_writef_float(file.get(), block.data(), static_cast<sf_count_t>(want));
        written += static_cast<std::int64_t>(want);
        float peak = 0.0F;
        for (std::size_t i = 0; i < want; ++i) {
            peak = std::max(peak, std::abs(block[i]));
        }
        peaks.push_back(std::min(1.0, static_cast<double>(peak)));
        // Locked only after the blocking read and the file write, so status() never waits for the
        // device.
        std::lock_guard lock(mutex_);
        status_.duration = static_cast<double>(written) / rate;
        status_.level = peaks.back();
        status_.peaks = folded(peaks);
    }
    std::lock_guard lock(mutex_);
    if (written >= max_frames) {
        status_.max_reached = true;
    }
}

RecordingStatus TakeRecorder::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

// mutex_ is released before the join because capture() takes it for every block; holding it would
// leave both threads waiting. control_ stays held, so no other call can end or start a take in
// between.
std::optional<FinishedTake> TakeRecorder::stop() {
    std::lock_guard control(control_);
    {
        std::lock_guard lock(mutex_);
        if (!status_.active) {
            return std::nullopt;
        }
    }
    stopping_ = true;
    join();
    std::lock_guard lock(mutex_);
    // Read after the join, when the capture thread can no longer change these fields.
    FinishedTake take{current_, status_.peaks, status_.duration};
    takes_.insert(current_);
    status_ = RecordingStatus{};
    return take;
}

bool TakeRecorder::cancel() {
    std::lock_guard control(control_);
    {
        std::lock_guard lock(mutex_);
        if (!status_.active) {
            return false;
        }
    }
    stopping_ = true;
    join();
    std::lock_guard lock(mutex_);
    std::error_code ignored;
    // Removed only after the join, when capture() has returned and closed its handle. The path
    // never entered takes_, so is_take() stays false for it.
    fs::remove(current_, ignored);
    status_ = RecordingStatus{};
    return true;
}

bool TakeRecorder::is_take(const fs::path& path) const {
    std::lock_guard lock(mutex_);
    return takes_.contains(path);
}

} // namespace quillarby::sidecar
