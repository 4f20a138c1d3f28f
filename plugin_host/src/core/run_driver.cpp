/*
 * Carries out one run from the command-line tokens to the final result file and exit code. Tokens
 * and result path are checked first, and a refusal there writes nothing. After that the work
 * happens in run_protected, which leaves a success text in the shared RunState or throws; the
 * caller turns an exception into an error text. Both ways meet in the same closing steps: end the
 * stage time, add stage and metrics, write the file, end the process.
 */
#include "run_driver.h"

#include "failure.h"
#include "module_resolution.h"
#include "result_text.h"
#include "text_convert.h"
#include "windows_path.h"

#include <stdexcept>

namespace quillarby::plugin_host {
namespace {

constexpr std::int32_t default_settle_ms = 2200;
constexpr std::int32_t default_timeout_ms = 30000;
constexpr std::int32_t min_timeout_ms = 1000;
constexpr std::int32_t max_timeout_ms = 120000;
constexpr std::u16string_view private_desktop_prefix = u"QuillarbyCapture_";

// The result path must be absolute and name nothing. A failing existence test refuses the run
// as well: nothing may be written to a path whose state is unknown.
bool result_path_usable(const OptionMap& options, FileSystem& file_system) {
    if (!has_option(options, u"--result")) {
        return false;
    }
    const std::u16string path = option_value(options, u"--result");
    if (!is_absolute_windows_path(path)) {
        return false;
    }
    // This runs outside the protected region, so the file-system error has to be caught here.
    try {
        return file_system.status(path) == PathKind::missing;
    } catch (const FileSystemError&) {
        return false;
    }
}

// A value without digits or beyond 32 bits throws a standard exception, which ends the run as
// "host_error". A number that parses but lies outside the allowed range gets its own code from the
// caller.
std::int32_t timing_option(const OptionMap& options, std::u16string_view key,
                           std::int32_t default_value) {
    return has_option(options, key) ? parse_decimal_int32(option_value(options, key))
                                    : default_value;
}

// The name must match the mode: "Default" passes only for a visible run, and a name such as
// "QuillarbyCapture_1" only for a private one.
void check_desktop(HostPlatform& platform, bool visible_desktop) {
    const std::optional<std::u16string> name = platform.thread_desktop_name();
    require_or_fail(name.has_value(), "desktop_unavailable");
    const bool expected =
        visible_desktop ? *name == u"Default" : name->starts_with(private_desktop_prefix);
    require_or_fail(expected, "desktop_unavailable");
}

// Lives outside the protected region so that the stage, the totals and the metrics gathered before
// a failure still reach the result file. The loaders receive pointers into it, so it must stay in
// place until they return.
struct RunState {
    OptionMap options;
    StageBookkeeping stages;
    CaptureMetrics metrics;
    std::string result_text;
    int exit_code = exit_success;
};

// Steps from the first placeholder to the loader's return; every error leaves by throwing.
void run_protected(RunState& run, HostPlatform& platform, FormatRuns& runs) {
    const OptionMap& options = run.options;
    // Comes before the first check that can throw, so even a run that dies early leaves a
    // placeholder.
    record_stage(run.stages, "startup");

    const std::int32_t settle_ms = timing_option(options, u"--settle-ms", default_settle_ms);
    if (settle_ms < capture_min_settle_ms || settle_ms > capture_max_settle_ms) {
        throw Failure{"invalid_settle_time"};
    }
    const std::int32_t timeout_ms = timing_option(options, u"--timeout-ms", default_timeout_ms);
    require_or_fail(timeout_ms >= min_timeout_ms && timeout_ms <= max_timeout_ms,
                    "invalid_timeout");
    // Started once its time-out is known to be in range and before the module is loaded, so the
    // time spent in plug-in code counts against the limit.
    platform.start_watchdog(timeout_ms);
    platform.suppress_error_boxes();

    // Any value other than "visible" selects the private desktop, as does leaving the option out.
    const bool visible_desktop = has_option(options, u"--desktop-mode") &&
                                 option_value(options, u"--desktop-mode") == u"visible";
    const bool capture = has_option(options, u"--capture");
    // Enumeration is accepted on the private desktop only.
    require_or_fail(!visible_desktop || capture, "invalid_desktop_mode");
    check_desktop(platform, visible_desktop);
    platform.set_per_monitor_dpi_awareness();
    require_or_fail(platform.initialize_com(), "com_unavailable");

    const std::u16string module_path =
        option_value(options, capture ? u"--capture" : u"--enumerate");
    record_stage(run.stages, "module_load");
    const std::u16string resolved = resolve_module_path(module_path, platform.file_system());
    const ModuleHandle module = platform.load_module(resolved);

    // The context carries pointers to the options, stages and metrics of this run, so what a
    // capture records through them is seen here afterwards.
    const CaptureContext context{&options, &run.stages, &run.metrics, settle_ms, visible_desktop};
    const LoaderKind kind = select_loader(resolved);
    if (kind == LoaderKind::vst3) {
        // The VST3 run gets the stages and the result text directly; the other two formats work
        // through the callbacks below and return only their classes array.
        runs.run_vst3_module(Vst3RunInput{module, capture, &options, &run.stages, context,
                                          &run.metrics, visible_desktop, &run.result_text});
        // A run that returns without its text has not succeeded; never report it as success.
        if (run.result_text.empty()) {
            throw std::logic_error("the VST3 run left no result text");
        }
        return;
    }
    const StageRecorder stage_recorder = make_stage_recorder(run.stages);
    // The context is copied into the callback but the platform is held by reference, so the
    // callback must not be used after the run has ended.
    const CaptureCallback capture_callback = [&platform, context](WindowHandle window,
                                                                  const EditorTick& tick) {
        platform.capture_stable_frame(context, window, tick);
    };
    const std::string class_id = to_utf8(option_value(options, u"--class-id"));
    const std::string classes =
        kind == LoaderKind::vst2
            ? runs.run_vst2_module(module, capture, class_id, capture_callback, stage_recorder)
            : runs.run_clap_module(module, resolved, capture, class_id, capture_callback,
                                   stage_recorder);
    // Width and height are read after the run has returned, so they include what was stored in the
    // metrics during it.
    run.result_text = capture ? capture_success_text(classes, run.metrics.width, run.metrics.height,
                                                     visible_desktop)
                              : success_text(classes);
    platform.free_module(module);
}

} // namespace

int run_plugin_host(const std::vector<std::u16string>& tokens, HostPlatform& platform,
                    FormatRuns& runs) {
    std::optional<OptionMap> options = parse_command_line(tokens);
    if (!options) {
        return exit_refused;
    }
    // Taken before the path check, so the time of that check counts towards "startup".
    const std::int64_t t0 = platform.now_ns();
    if (!result_path_usable(*options, platform.file_system())) {
        return exit_refused;
    }

    // Clock, sink, path and start time must be set before the first record_stage call, which uses
    // all four.
    RunState run;
    run.options = std::move(*options);
    run.stages.stage_clock_ns = t0;
    run.stages.result_path = option_value(run.options, u"--result");
    run.stages.clock = &platform;
    run.stages.sink = &platform;

    try {
        run_protected(run, platform, runs);
    } catch (const Failure& failure) {
        run.exit_code = exit_failure;
        run.result_text = error_text(failure.code, run_diagnostic_text());
    } catch (...) {
        run.exit_code = exit_failure;
        run.result_text = host_error_text();
    }

    // Outside the try block, so a failed run also gets its last stage timed. The current stage is
    // then the one in which the error arose.
    close_current_stage(run.stages);
    const std::string final_text = complete_result_text(run.result_text, run.stages.current_stage,
                                                        run.metrics, run.stages.totals);
    // Replaces the last placeholder. If the write fails, its exit code takes the place of success
    // and failure alike.
    if (!platform.write_whole_file(run.stages.result_path, final_text)) {
        run.exit_code = exit_result_unwritable;
    }
    platform.end_process(run.exit_code);
    return run.exit_code;
}

} // namespace quillarby::plugin_host
