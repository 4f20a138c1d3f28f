#pragma once

#include "capture_loop.h"
#include "failure.h"
#include "host_services.h"
#include "stage_bookkeeping.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillarby::plugin_host::testing {

// A clock that moves only when told to.
class FakeClock : public MonotonicClock {
public:
    std::int64_t now_ns() override { return now; }
    void advance_ms(std::int64_t milliseconds) { now += milliseconds * 1'000'000; }

    std::int64_t now = 1'000'000'000;
};

// A file system of named paths; paths in `failing` throw as an unreadable location would.
class FakeFileSystem : public FileSystem {
public:
    PathKind status(const std::u16string& path) override {
        if (failing.count(path) != 0) {
            throw FileSystemError("status failed");
        }
        const auto found = kinds.find(path);
        return found == kinds.end() ? PathKind::missing : found->second;
    }

    std::vector<std::u16string> list_directory(const std::u16string& path) override {
        if (failing.count(path) != 0) {
            throw FileSystemError("listing failed");
        }
        return listings[path];
    }

    std::map<std::u16string, PathKind> kinds;
    std::map<std::u16string, std::vector<std::u16string>> listings;
    std::set<std::u16string> failing;
};

// Records what a loader run does with its capture callback and stage recorder.
struct LoaderRunRecord {
    std::vector<std::string> stages;
    WindowHandle captured_window = nullptr;
    // Runs in place of the capture loop, with the loader's tick.
    std::function<void(const EditorTick&)> during_capture;

    CaptureCallback capture_callback() {
        return [this](WindowHandle window, const EditorTick& tick) {
            captured_window = window;
            if (during_capture) {
                during_capture(tick);
            }
        };
    }

    StageRecorder stage_recorder() {
        return [this](const std::string& stage) { stages.push_back(stage); };
    }
};

} // namespace quillarby::plugin_host::testing
