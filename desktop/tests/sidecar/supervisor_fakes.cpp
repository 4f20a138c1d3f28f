/*
 * Records what the supervisor emits, logs and sleeps, and supplies a clock that moves when the
 * test says so. Other threads write while the test reads, so each fake guards its state with its
 * own mutex and hands out copies. The recorders and the sleeper also signal a condition variable
 * after a change, on which wait_until blocks the test.
 */
#include "supervisor_fakes.h"

#include <algorithm>

namespace quillarby::desktop::sidecar::testing {

// The condition runs with the mutex held, so it reads guarded fields directly; calling a method
// that locks the same mutex would deadlock.
bool wait_until(std::mutex& mutex, std::condition_variable& changed,
                const std::function<bool()>& condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, process_deadline, condition);
}

void RecordingEmitter::emit_all(std::string_view event, const nlohmann::json& payload) {
    {
        const std::lock_guard lock(mutex_);
        emitted_.emplace_back(std::string(event), payload);
    }
    changed_.notify_all();
}

void RecordingEmitter::emit_to(std::string_view label, std::string_view event,
                               const nlohmann::json& payload) {
    // The label becomes part of the recorded name: event "x" sent to "main" is stored as "main:x",
    // and a count of "x" leaves it out.
    emit_all(std::string(label) + ":" + std::string(event), payload);
}

bool RecordingEmitter::wait_for(std::string_view event, std::size_t wanted) {
    return wait_until(mutex_, changed_, [&] {
        return std::ranges::count(emitted_, event, &decltype(emitted_)::value_type::first) >=
               static_cast<std::ptrdiff_t>(wanted);
    });
}

std::size_t RecordingEmitter::count(std::string_view event) {
    return payloads(event).size();
}

std::vector<nlohmann::json> RecordingEmitter::payloads(std::string_view event) {
    const std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> found;
    for (const auto& [name, payload] : emitted_) {
        if (name == event) {
            found.push_back(payload);
        }
    }
    return found;
}

void RecordingDiagnostics::write_line(std::string_view line) {
    {
        const std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    changed_.notify_all();
}

bool RecordingDiagnostics::wait_for_line(std::string_view line) {
    return wait_until(mutex_, changed_, [&] { return std::ranges::count(lines_, line) > 0; });
}

std::vector<std::string> RecordingDiagnostics::lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
}

std::chrono::steady_clock::time_point FakeClock::now() const {
    const std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::advance(std::chrono::milliseconds step) {
    const std::lock_guard lock(mutex_);
    now_ += step;
}

// The wait is recorded before blocking, so wait_for_sleeps can return while the sleeper is still
// held. The stop token is ignored: a held sleep ends through release().
void FakeSleeper::sleep_for(std::chrono::milliseconds duration, std::stop_token) {
    std::unique_lock lock(mutex_);
    sleeps_.push_back(duration);
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_; });
}

void FakeSleeper::hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void FakeSleeper::release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

bool FakeSleeper::wait_for_sleeps(std::size_t count) {
    return wait_until(mutex_, changed_, [&] { return sleeps_.size() >= count; });
}

std::vector<std::chrono::milliseconds> FakeSleeper::sleeps() {
    const std::lock_guard lock(mutex_);
    return sleeps_;
}

bool process_alive(pid_t pid) {
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself contain ')', so the search starts from the end. In "42
    // (a) b) S 1" the last ')' is at index 8 and the state letter at index 10.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) {
        return false;
    }
    const char state = stat[name_end + 2];
    return state != 'Z' && state != 'X';
}

} // namespace quillarby::desktop::sidecar::testing
