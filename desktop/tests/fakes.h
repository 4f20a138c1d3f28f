#pragma once
// Fakes of the platform interfaces and seams for the host core's tests.

#include "event_emitter.h"
#include "host_seams.h"
#include "host_services.h"
#include "platform.h"
#include "sidecar_service.h"
#include "std_file_system.h"
#include "stop_program.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillarby::desktop::testing {

/// Records every window operation in order; reads answer what the test sets.
class FakeWindow final : public HostWindow {
public:
    std::optional<PhysicalPosition> position = PhysicalPosition{100, 100};
    std::optional<PhysicalSize> size = PhysicalSize{1360, 760};
    std::optional<bool> maximized = false;
    std::optional<bool> minimized = false;
    std::optional<bool> visible = false;
    std::optional<bool> focused = false;
    std::optional<std::vector<MonitorBounds>> monitors = std::vector<MonitorBounds>{};
    /// Operations (by name) that answer an error.
    std::map<std::string, std::string> failing;
    std::vector<std::string> calls;

    std::optional<PhysicalPosition> outer_position() const override { return position; }
    std::optional<PhysicalSize> inner_size() const override { return size; }
    std::optional<bool> is_maximized() const override { return maximized; }
    std::optional<bool> is_minimized() const override { return minimized; }
    std::optional<bool> is_visible() const override { return visible; }
    std::optional<bool> is_focused() const override { return focused; }
    std::optional<std::vector<MonitorBounds>> available_monitors() const override {
        return monitors;
    }
    MaybeError unmaximize() override { return record("unmaximize"); }
    MaybeError maximize() override { return record("maximize"); }
    MaybeError set_inner_size(PhysicalSize value) override {
        return record("set_inner_size " + std::to_string(value.width) + "x" +
                      std::to_string(value.height));
    }
    MaybeError set_outer_position(PhysicalPosition value) override {
        return record("set_outer_position " + std::to_string(value.x) + "," +
                      std::to_string(value.y));
    }
    MaybeError show() override { return record("show"); }
    MaybeError hide() override { return record("hide"); }
    MaybeError unminimize() override { return record("unminimize"); }
    MaybeError set_focus() override { return record("set_focus"); }

private:
    MaybeError record(std::string call) {
        calls.push_back(call);
        const auto name = call.substr(0, call.find(' '));
        if (auto failure = failing.find(name); failure != failing.end()) {
            return failure->second;
        }
        return std::nullopt;
    }
};

class FakeWindows final : public WindowRegistry {
public:
    std::map<std::string, HostWindow*, std::less<>> windows;
    HostWindow* find_window(std::string_view label) override {
        auto found = windows.find(label);
        return found == windows.end() ? nullptr : found->second;
    }
};

class FakeEnvironment final : public Environment {
public:
    std::map<std::string, std::filesystem::path, std::less<>> variables;
    std::optional<std::filesystem::path> roaming;
    std::optional<std::filesystem::path> cwd;

    std::optional<std::filesystem::path> variable(std::string_view name) const override {
        auto found = variables.find(name);
        if (found == variables.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    std::optional<std::filesystem::path> roaming_app_data_folder() const override {
        return roaming;
    }
    std::optional<std::filesystem::path> current_directory() const override { return cwd; }
};

struct EmittedEvent {
    std::string target; // empty for all pages
    std::string event;
    nlohmann::json payload;
};

/// Records every event; while `fail` is set, an emit is recorded in `failed` instead and throws.
class FakeEvents final : public EventEmitter {
public:
    std::vector<EmittedEvent> emitted;
    std::vector<EmittedEvent> failed;
    bool fail = false;
    void emit_all(std::string_view event, const nlohmann::json& payload) override {
        record({"", std::string(event), payload});
    }
    void emit_to(std::string_view label, std::string_view event,
                 const nlohmann::json& payload) override {
        record({std::string(label), std::string(event), payload});
    }

private:
    void record(EmittedEvent event) {
        if (fail) {
            failed.push_back(std::move(event));
            throw std::runtime_error("no pages");
        }
        emitted.push_back(std::move(event));
    }
};

/// Queues tasks until the test runs them, so a task's answer can be observed as "later".
class ManualTaskRunner final : public TaskRunner {
public:
    std::deque<std::function<void()>> queued;
    /// When set, tasks are refused with this text.
    std::optional<std::string> refusal;
    MaybeError spawn(std::function<void()> task) override {
        if (refusal) {
            return refusal;
        }
        queued.push_back(std::move(task));
        return std::nullopt;
    }
    void run_all() {
        while (!queued.empty()) {
            auto task = std::move(queued.front());
            queued.pop_front();
            task();
        }
    }
};

class CollectingLog final : public DiagnosticLog {
public:
    std::vector<std::string> lines;
    void line(std::string_view text) override { lines.emplace_back(text); }
};

class FakeSidecar final : public SidecarService {
public:
    std::optional<SidecarEndpoint> current;
    std::optional<std::string> start_error;
    int starts = 0;
    int shutdowns = 0;
    std::optional<SidecarEndpoint> endpoint() const override { return current; }
    std::optional<std::string> start() override {
        ++starts;
        return start_error;
    }
    void shutdown() override {
        ++shutdowns;
        current.reset();
    }
};

/// Records the chords it is asked for; answers errors from a queue (nothing = success) and
/// stores successful chords in the shared state as the real service does.
class FakeToggleShortcut final : public ToggleShortcutService {
public:
    explicit FakeToggleShortcut(GlobalShortcutState& state) : state_(state) {}
    std::vector<std::optional<std::string>> requested;
    std::deque<MaybeError> answers;
    MaybeError set_toggle_shortcut(std::optional<std::string> chord) override {
        requested.push_back(chord);
        MaybeError answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (!answer) {
            auto stored = state_.lock_or_stop("test shortcut state poisoned");
            if (chord && !chord->empty()) {
                *stored = RegisteredShortcut{*chord, *chord};
            } else {
                stored->reset();
            }
        }
        return answer;
    }

private:
    GlobalShortcutState& state_;
};

class FakeTray final : public TrayMenuService {
public:
    std::vector<std::string> calls;
    MaybeError icon_error;
    std::optional<ScreenPoint> pending;
    MaybeError build_tray_icon() override {
        calls.push_back("build_tray_icon");
        return icon_error;
    }
    void ensure_tray_menu_window() override { calls.push_back("ensure_tray_menu_window"); }
    void set_menu_height(double height) override {
        calls.push_back("set_menu_height " + std::to_string(height));
    }
    std::optional<ScreenPoint> mark_page_ready() override {
        calls.push_back("mark_page_ready");
        return std::exchange(pending, std::nullopt);
    }
    void menu_focus_lost() override { calls.push_back("menu_focus_lost"); }
    void open_tray_menu(ScreenPoint point) override {
        calls.push_back("open_tray_menu " + std::to_string(static_cast<int>(point.x)) + "," +
                        std::to_string(static_cast<int>(point.y)));
    }
};

/// The platform services as fakes, with a real file system.
struct FakePlatform {
    FakeWindows windows;
    StdFileSystem files;
    FakeEnvironment environment;
    FakeEvents events;
    ManualTaskRunner tasks;
    CollectingLog log;
    HostServices services() {
        return HostServices{windows, files, environment, events, tasks, log};
    }
};

/// What a stop of the program looked like.
struct ProgramStopped {
    std::string message;
};

/// Replaces the stop handler for the test's lifetime with one that throws `ProgramStopped`.
class StopCatcher {
public:
    StopCatcher()
        : previous_(set_stop_handler(
              [](std::string_view message) { throw ProgramStopped{std::string(message)}; })) {}
    ~StopCatcher() { set_stop_handler(std::move(previous_)); }

private:
    StopHandler previous_;
};

/// The message with which `action` stopped the program, or nothing when it did not stop it.
inline std::optional<std::string> stop_message(const std::function<void()>& action) {
    StopCatcher catcher;
    try {
        action();
    } catch (const ProgramStopped& stopped) {
        return stopped.message;
    }
    return std::nullopt;
}

/// The whole content of the file at `path`; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ =
            std::filesystem::temp_directory_path() /
            ("quillarby-core-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace quillarby::desktop::testing
