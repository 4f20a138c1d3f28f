// Benchmark: wall time of a capture run of the still test plug-in at the shortest settle time,
// from process start to the final result file, against two floors of that run: its plug-in load
// stages plus one frame grab of the same editor, and that plus the least time the stable-frame
// rule keeps a still editor on screen (the first grab after the shortest settle time that
// completes the run of agreeing grabs, with every grab on time).
//
// Usage: capture_floor_bench.exe HOST.exe FIXTURE.clap WORK_FOLDER [RUNS]

#include "capture_loop.h"
#include "clap_run.h"
#include "frame_grab.h"
#include "wide_text.h"
#include "win32_capture.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <objbase.h>
#include <string>
#include <vector>

namespace {

using namespace quillarby::plugin_host;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting does not disturb the caller's order. The list must not be empty. An
// even count gives the upper of the two middle values: for 4 runs it is the third smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Grabs run at 0, 1, 2, ... intervals after the loop starts; the picture can be final at the first
// grab strictly after the settle time that is at least the needed comparisons in.
constexpr std::int32_t least_settle_ms(std::int32_t settle_ms) {
    const std::int32_t grabs_in =
        std::max(capture_stable_comparisons, settle_ms / capture_grab_interval_ms + 1);
    return grabs_in * capture_grab_interval_ms;
}

// Keeps a path with spaces together as one argument. Nothing is escaped, so the text must not
// contain a quote or end in a backslash.
std::wstring quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// Finds the first "key": in the JSON text and reads the whole number after it. The + 3 skips the
// two quotes and the colon. An absent key gives -1, which callers must keep out of sums, and a
// value that is not a number makes stoll throw.
long long metric(const std::string& result, const std::string& key) {
    const auto at = result.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::stoll(result.substr(at + key.size() + 3));
}

// The defaults describe a failed run: ok stays false unless the result file reports success.
struct HostRun {
    double wall_ms = 0;
    double load_ms = 0; // the run's own stage times up to the shown editor
    double startup_ms = 0;
    double render_ms = 0;
    bool ok = false;
};

// Runs the host once on the given desktop and combines two sources: the wall time measured here
// and the stage times the host writes to its result file. The exit code is not read, so success
// rests on the status in that file.
HostRun run_host(const std::wstring& host, const std::wstring& fixture, const std::wstring& work,
                 int index, const std::wstring& desktop) {
    const std::wstring result = work + L"\\bench_result_" + std::to_wstring(index) + L".json";
    const std::wstring output = work + L"\\bench_editor_" + std::to_wstring(index) + L".png";
    // Removes the files of an earlier benchmark with the same index. Otherwise a host that wrote
    // nothing could be judged by an old result.
    DeleteFileW(result.c_str());
    DeleteFileW(output.c_str());
    std::wstring command = quoted(host) + L" --result " + quoted(result) + L" --capture " +
                           quoted(fixture) + L" --class-id quillarby.test.still --output " +
                           quoted(output) + L" --settle-ms " +
                           std::to_wstring(capture_min_settle_ms);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // lpDesktop is a non-const pointer, so it gets a local copy that outlives the CreateProcessW
    // call. The command string is mutable for a similar reason, as CreateProcessW may write into
    // it.
    std::wstring desktop_name = desktop;
    startup.lpDesktop = desktop_name.data();
    PROCESS_INFORMATION process{};
    // The clock starts before the process is created and is read right after it ends, so process
    // start-up and exit count, while closing handles and reading the result do not.
    const auto start = Clock::now();
    if (!CreateProcessW(host.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return {};
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    HostRun run;
    run.wall_ms = ms_since(start);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string body;
    if (FILE* file = _wfopen(result.c_str(), L"rb")) {
        char buffer[4096];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            body.append(buffer, read);
        }
        std::fclose(file);
    }
    run.ok = body.find("\"status\":\"ok\"") != std::string::npos;
    run.startup_ms = static_cast<double>(metric(body, "startupMs"));
    run.render_ms = static_cast<double>(metric(body, "renderMs"));
    for (const char* stage : {"module_loadMs", "module_initializeMs", "component_createMs",
                              "component_initializeMs", "view_createMs", "view_attachedMs"}) {
        // A stage the host did not report comes back as -1 and is raised to 0, so it does not
        // shorten the sum.
        run.load_ms += static_cast<double>(std::max(0LL, metric(body, stage)));
    }
    return run;
}

// Loads the plug-in in this process, opens its editor and times single grabs of it.
std::vector<double> time_grabs(const std::wstring& fixture, int grabs) {
    std::vector<double> times;
    // The altered search path lets the plug-in's own DLL dependencies be found beside it instead
    // of beside this program.
    const HMODULE module = LoadLibraryExW(fixture.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        return times;
    }
    Win32LoaderPlatform platform;
    SteadyClock clock;
    run_clap_module(
        platform, clock, module, from_wide(fixture), true, "quillarby.test.still",
        [&](WindowHandle window, const EditorTick&) {
            // The grabs run back to back inside the callback, while the editor window exists. The
            // time is taken before the pixel check, so that check is not measured.
            for (int i = 0; i < grabs; ++i) {
                const auto start = Clock::now();
                const CapturedFrame frame = grab_frame(static_cast<HWND>(window));
                times.push_back(ms_since(start));
                if (!frame.has_pixels()) {
                    // One bad grab discards the good ones too, so a median is never built from a
                    // partly failed series.
                    times.clear();
                    return;
                }
            }
        },
        [](const std::string&) {});
    return times;
}

} // namespace

int main() {
    int count = 0;
    // The arguments are taken from the wide command line because main receives them in the narrow
    // code page, which could damage some paths.
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 4) {
        std::fprintf(stderr, "usage: capture_floor_bench HOST.exe FIXTURE.clap WORK [RUNS]\n");
        return 64;
    }
    const std::wstring host = arguments[1];
    const std::wstring fixture = arguments[2];
    const std::wstring work = arguments[3];
    // _wtoi gives 0 for text that is not a number, and max raises it to 1, so median later gets at
    // least one value.
    const int runs = count > 4 ? std::max(1, _wtoi(arguments[4])) : 5;

    // The process id keeps two benchmarks running at once from sharing a desktop. The host is
    // started on it by this name.
    const std::wstring desktop = L"QuillarbyCapture_bench" + std::to_wstring(GetCurrentProcessId());
    const HDESK desk = CreateDesktopW(desktop.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    // Must come before COM is set up and before any window is opened, because SetThreadDesktop
    // fails once the thread owns a window, and a single-threaded apartment can create a hidden
    // one.
    if (desk == nullptr || !SetThreadDesktop(desk)) {
        std::fprintf(stderr, "cannot create or enter the private desktop\n");
        return 65;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    std::vector<double> walls;
    std::vector<double> loads;
    std::vector<double> startups;
    std::vector<double> renders;
    for (int i = 0; i < runs; ++i) {
        const HostRun run = run_host(host, fixture, work, i, desktop);
        // Stops at the first failed run, as its zero or partial times would distort the medians.
        if (!run.ok) {
            std::fprintf(stderr, "host run %d did not succeed\n", i);
            return 1;
        }
        walls.push_back(run.wall_ms);
        loads.push_back(run.load_ms);
        startups.push_back(run.startup_ms);
        renders.push_back(run.render_ms);
    }
    // Follows the host runs, so the plug-in loaded in this process does not compete with them. An
    // odd count of 15 gives a true middle value.
    const std::vector<double> grabs = time_grabs(fixture, 15);
    if (grabs.empty()) {
        std::fprintf(stderr, "in-process grab failed\n");
        return 1;
    }
    const double wall = median(walls);
    const double load = median(loads);
    const double grab = median(grabs);
    const double floor = load + grab;
    const std::int32_t settle = least_settle_ms(capture_min_settle_ms);
    // Two floors are kept apart to show how much of the wait the settle rule explains. With a load
    // of 40 ms, a grab of 2 ms and a least settle of 300 ms they are 42 and 342 ms, so a wall time
    // of 420 ms gives ratios of 10.0 and 1.23.
    const double settled_floor = floor + settle;
    std::printf("runs: %d (still test plug-in, --settle-ms %d, private desktop)\n", runs,
                capture_min_settle_ms);
    std::printf("wall time, process start to result file (median): %.1f ms\n", wall);
    std::printf("plug-in load stages of the run (median):           %.1f ms\n", load);
    std::printf("one frame grab, 320x240 (median of %zu):            %.2f ms\n", grabs.size(),
                grab);
    std::printf("floor (load + one grab):                           %.1f ms\n", floor);
    std::printf("ratio wall / floor:                                %.1f\n", wall / floor);
    std::printf("least settle of the stable-frame rule:             %d ms (grabs %d ms apart, "
                "%d agreeing comparisons, final grab after %d ms)\n",
                settle, capture_grab_interval_ms, capture_stable_comparisons,
                capture_min_settle_ms);
    std::printf("floor with it (load + one grab + least settle):    %.1f ms\n", settled_floor);
    std::printf("ratio wall / floor with the settle:                %.2f\n", wall / settled_floor);
    std::printf("of the wall time: startup stage %.0f ms, render stage %.0f ms (medians)\n",
                median(startups), median(renders));
    CloseDesktop(desk);
    // CommandLineToArgvW returns one block that is freed with LocalFree. The paths were copied
    // into strings earlier.
    LocalFree(arguments);
    return 0;
}
