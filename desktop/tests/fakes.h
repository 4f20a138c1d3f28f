#pragma once
// Fakes of the platform interfaces and seams for the host core's tests.

#include "event_emitter.h"
#include "host_seams.h"
#include "host_services.h"
#include "platform.h"
#include "result_printing.h"
#include "sidecar_service.h"
#include "std_file_system.h"
#include "stop_program.h"
#include "tray_icon.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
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
    std::optional<double> scale = 1;
    /// When set, a successful show or hide changes `visible`, and a successful focus `focused`,
    /// as on a real window.
    bool tracks_state = false;
    /// Operations (by name) that answer an error.
    std::map<std::string, std::string> failing;
    std::vector<std::string> calls;

    std::optional<PhysicalPosition> outer_position() const override { return position; }
    std::optional<PhysicalSize> inner_size() const override { return size; }
    std::optional<bool> is_maximized() const override { return maximized; }
    std::optional<bool> is_minimized() const override { return minimized; }
    std::optional<bool> is_visible() const override { return visible; }
    std::optional<bool> is_focused() const override { return focused; }
    std::optional<double> scale_factor() const override { return scale; }
    Result<> unmaximize() override { return record("unmaximize"); }
    Result<> maximize() override { return record("maximize"); }
    Result<> set_inner_size(PhysicalSize value) override {
        return record("set_inner_size " + std::to_string(value.width) + "x" +
                      std::to_string(value.height));
    }
    Result<> set_outer_position(PhysicalPosition value) override {
        return record("set_outer_position " + std::to_string(value.x) + "," +
                      std::to_string(value.y));
    }
    Result<> show() override { return track(record("show"), visible, true); }
    Result<> hide() override { return track(record("hide"), visible, false); }
    Result<> unminimize() override { return record("unminimize"); }
    Result<> set_focus() override { return track(record("set_focus"), focused, true); }
    Result<> minimize() override { return record("minimize"); }
    Result<> toggle_maximize() override { return record("toggle_maximize"); }
    Result<> request_close() override { return record("request_close"); }
    Result<> start_dragging() override { return record("start_dragging"); }
    Result<> start_resize_drag(ResizeEdge edge) override {
        return record("start_resize_drag " + std::to_string(static_cast<int>(edge)));
    }
    /// Whether the window shows one of the program's pages, and the scripts run in it.
    bool app_page = true;
    std::vector<std::string> scripts;
    bool shows_app_page() const override { return app_page; }
    void run_page_script(const std::string& script) override { scripts.push_back(script); }

private:
    Result<> track(Result<> done, std::optional<bool>& flag, bool value) {
        if (done && tracks_state) {
            flag = value;
        }
        return done;
    }
    Result<> record(std::string call) {
        calls.push_back(call);
        const auto name = call.substr(0, call.find(' '));
        if (auto failing_call = failing.find(name); failing_call != failing.end()) {
            return desktop::failure(failing_call->second);
        }
        return {};
    }
};

/// Windows the test places (by label), plus the windows created from definitions (owned).
class FakeWindows final : public WindowRegistry {
public:
    std::map<std::string, HostWindow*, std::less<>> windows;
    /// The definitions of the windows created, in order.
    std::vector<WindowDefinition> created;
    /// Labels whose creation fails with this text.
    std::map<std::string, std::string, std::less<>> failing;

    HostWindow* find_window(std::string_view label) override {
        auto found = windows.find(label);
        return found == windows.end() ? nullptr : found->second;
    }
    std::vector<std::string> labels() const override {
        std::vector<std::string> labels;
        for (const auto& [label, window] : windows) {
            labels.push_back(label);
        }
        return labels;
    }
    Result<HostWindow*> create_window(const WindowDefinition& definition) override {
        if (auto* existing = find_window(definition.label)) {
            return existing;
        }
        if (auto failure = failing.find(definition.label); failure != failing.end()) {
            return desktop::failure(failure->second);
        }
        created.push_back(definition);
        owned_.push_back(std::make_unique<FakeWindow>());
        owned_.back()->visible = definition.visible;
        windows.emplace(definition.label, owned_.back().get());
        return owned_.back().get();
    }

private:
    std::vector<std::unique_ptr<FakeWindow>> owned_;
};

/// An event loop driven by the test: posted work waits (from any thread) until `run_posted`;
/// timers run when the test advances the loop's clock, in the order they fall due.
class FakeEventLoop final : public EventLoop {
public:
    std::optional<int> exit_code;

    void post(std::function<void()> task) override {
        const std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    TimerId start_timer(std::chrono::milliseconds delay, bool repeating,
                        std::function<void()> task) override {
        const TimerId id = ++last_id_;
        timers_.emplace(id, PendingTimer{now_ + delay, delay, repeating, std::move(task)});
        return id;
    }
    void cancel_timer(TimerId id) override { timers_.erase(id); }
    void request_exit(int code) override {
        if (!exit_code) {
            exit_code = code;
        }
    }

    /// Runs the work posted so far (and what it posts in turn) on the calling thread.
    void run_posted() {
        for (;;) {
            std::function<void()> task;
            {
                const std::lock_guard lock(mutex_);
                if (posted_.empty()) {
                    return;
                }
                task = std::move(posted_.front());
                posted_.pop_front();
            }
            task();
        }
    }
    std::size_t posted_count() {
        const std::lock_guard lock(mutex_);
        return posted_.size();
    }
    std::size_t active_timers() const { return timers_.size(); }
    /// Moves the clock on, running each timer as it falls due (earliest first; equal times in
    /// the order the timers were started).
    void advance(std::chrono::milliseconds step) {
        const auto until = now_ + step;
        for (;;) {
            auto next = timers_.end();
            for (auto timer = timers_.begin(); timer != timers_.end(); ++timer) {
                if (timer->second.due <= until &&
                    (next == timers_.end() || timer->second.due < next->second.due)) {
                    next = timer;
                }
            }
            if (next == timers_.end()) {
                break;
            }
            now_ = next->second.due;
            const TimerId id = next->first;
            auto task = next->second.task;
            if (next->second.repeating) {
                next->second.due = now_ + next->second.interval;
            } else {
                timers_.erase(next);
            }
            task();
            (void)id;
        }
        now_ = until;
    }

private:
    struct PendingTimer {
        std::chrono::milliseconds due;
        std::chrono::milliseconds interval;
        bool repeating;
        std::function<void()> task;
    };
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
    std::map<TimerId, PendingTimer> timers_;
    TimerId last_id_ = 0;
    std::chrono::milliseconds now_{0};
};

class FakeDisplays final : public Displays {
public:
    std::vector<MonitorInfo> list;
    std::vector<MonitorInfo> monitors() const override { return list; }
};

/// Keeps each dialog open until the test closes it with `finish`.
class FakeDialogs final : public FileDialogs {
public:
    struct Shown {
        std::string parent_label;
        FileDialogRequest request;
        Done done;
    };
    std::vector<Shown> shown;
    void show_file_dialog(std::string_view parent_label, const FileDialogRequest& request,
                          Done done) override {
        shown.push_back({std::string(parent_label), request, std::move(done)});
    }
};

class FakeOpener final : public Opener {
public:
    std::vector<std::string> calls;
    std::map<std::string, std::string, std::less<>> failing;
    Result<> open_url(const std::string& url) override { return record("open_url " + url, url); }
    Result<> reveal_item(const std::string& path) override {
        return record("reveal_item " + path, path);
    }

private:
    Result<> record(std::string call, const std::string& target) {
        calls.push_back(std::move(call));
        if (auto failure = failing.find(target); failure != failing.end()) {
            return desktop::failure(failure->second);
        }
        return {};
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
    Result<> spawn(std::function<void()> task) override {
        if (refusal) {
            return desktop::failure(*refusal);
        }
        queued.push_back(std::move(task));
        return {};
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
    Result<> start_result;
    int starts = 0;
    int shutdowns = 0;
    std::optional<SidecarEndpoint> endpoint() const override { return current; }
    Result<> start() override {
        ++starts;
        return start_result;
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
    std::deque<Result<>> answers;
    Result<> set_toggle_shortcut(std::optional<std::string> chord) override {
        requested.push_back(chord);
        Result<> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (answer) {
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
    Result<> icon_result;
    std::optional<ScreenPoint> pending;
    Result<> build_tray_icon() override {
        calls.push_back("build_tray_icon");
        return icon_result;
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
    void close_tray_menu() override { calls.push_back("close_tray_menu"); }
    void open_tray_menu(ScreenPoint point) override {
        calls.push_back("open_tray_menu " + std::to_string(static_cast<int>(point.x)) + "," +
                        std::to_string(static_cast<int>(point.y)));
    }
};

/// Keeps the settings and the handler it was built with; answers `build_result`.
class FakeTrayIcon final : public TrayIcon {
public:
    Result<> build_result;
    std::vector<TrayIconSettings> built;
    EventHandler handler;
    Result<> build(const TrayIconSettings& settings, EventHandler on_event) override {
        built.push_back(settings);
        if (build_result) {
            handler = std::move(on_event);
        }
        return build_result;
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
    FakeEventLoop loop;
    FakeDisplays displays;
    FakeDialogs dialogs;
    FakeOpener opener;
    HostServices services() {
        return HostServices{windows, files, environment, events,  tasks,
                            log,     loop,  displays,    dialogs, opener};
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
