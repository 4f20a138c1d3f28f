/*
 * Waits for an editor window's picture to settle, then writes it out as a PNG. A pass pumps
 * messages, runs the loader's tick, scans for foreign windows and, when a grab is due, compares
 * the new frame with the previous one; LoopState carries the counters and frames from one grab to
 * the next. The loop ends with a settled frame, at the time limit, or early when only blank
 * pictures arrive without a visible desktop. Only after it ends does the code choose between the
 * settled frame, an animated editor's last frame and a Failure.
 */
#include "capture_loop.h"

#include "failure.h"
#include "frame_analysis.h"
#include "windows_path.h"

#include <algorithm>

namespace quillarby::plugin_host {
namespace {

constexpr std::int64_t ns_per_ms = 1'000'000;
constexpr std::int64_t loop_limit_ns = 8'000 * ns_per_ms;
constexpr std::int64_t grab_interval_ns = capture_grab_interval_ms * ns_per_ms;
constexpr std::int64_t early_frame_min_ms = 800;
// With grabs every 300 ms the tenth readable frame comes at about 2,700 ms, so this time is
// normally the later of the two conditions; the frame count decides when grabs are slow or fail.
constexpr std::int64_t private_early_stop_ns = 3'500 * ns_per_ms;
constexpr std::int32_t private_early_stop_readable = 10;
constexpr std::int32_t pass_sleep_ms = 10;
constexpr std::int32_t animated_min_nonblank = 8;
constexpr std::int32_t animated_min_near = 3;

struct LoopState {
    std::int64_t start_ns = 0;
    std::int64_t next_grab_ns = 0;
    CapturedFrame previous;
    CapturedFrame early;
    CapturedFrame final_frame;
    std::int32_t stable_count = 0;
    std::int32_t near_count = 0;

    // Dropping the previous frame makes the next picture a first frame again, so a run of equal
    // pictures cannot continue across a failed or blank grab. The early frame survives, because it
    // is compared with the final one after the loop.
    void reset() {
        stable_count = 0;
        near_count = 0;
        previous = CapturedFrame{};
    }
};

void make_opaque(CapturedFrame& frame) {
    for (std::size_t alpha = 3; alpha < frame.pixels.size(); alpha += 4) {
        frame.pixels[alpha] = 255;
    }
}

// One grab and its bookkeeping; true when the loop has its final frame.
bool grab_and_compare(const CaptureContext& context, CaptureServices& services, WindowHandle window,
                      LoopState& state) {
    CaptureMetrics& metrics = *context.metrics;
    // The next grab is timed from the start of this one, not from its due time, so a delay causes
    // no burst of catch-up grabs: due at 300 ms but begun at 450 ms, the next is due at 750 ms.
    state.next_grab_ns = services.now_ns() + grab_interval_ns;
    CapturedFrame frame = services.grab_frame(window);
    metrics.width = frame.width;
    metrics.height = frame.height;
    metrics.frames += 1;
    if (!frame.has_pixels()) {
        state.reset();
        return false;
    }
    metrics.readableFrames += 1;
    if (is_blank_frame(frame)) {
        state.reset();
        return false;
    }
    metrics.nonblankFrames += 1;
    // A change of size counts as a new picture: both streaks restart and this frame becomes the
    // one to compare against.
    if (state.previous.has_pixels() && state.previous.width == frame.width &&
        state.previous.height == frame.height) {
        const SampleComparison comparison = compare_frames(state.previous, frame);
        // Two stable comparisons need three matching grabs: the first leaves the count at 0, the
        // second makes it 1, the third 2. One differing frame sets it back to 0.
        state.stable_count = comparison.stable() ? state.stable_count + 1 : 0;
        state.near_count = comparison.near() ? state.near_count + 1 : 0;
    } else {
        state.stable_count = 0;
        state.near_count = 0;
    }
    metrics.maxStable = std::max(metrics.maxStable, state.stable_count);
    state.previous = std::move(frame);
    if (state.stable_count < capture_stable_comparisons) {
        return false;
    }
    const std::int64_t elapsed_ms = (services.now_ns() - state.start_ns) / ns_per_ms;
    if (!state.early.has_pixels() && elapsed_ms >= early_frame_min_ms) {
        state.early = state.previous;
        metrics.earlyStableMs = static_cast<std::int32_t>(elapsed_ms);
    }
    // The comparison is strict. With a settle time of 2,200 ms and grabs at exact 300 ms steps,
    // the grab at 2,100 ms is too soon and the one at 2,400 ms becomes final.
    if ((services.now_ns() - state.start_ns) > std::int64_t{context.settle_ms} * ns_per_ms) {
        state.final_frame = state.previous;
        return true;
    }
    return false;
}

} // namespace

std::string& run_diagnostic_text() {
    static std::string diagnostic;
    return diagnostic;
}

void check_new_output_path(const std::u16string& path, FileSystem& file_system) {
    require_or_fail(is_absolute_windows_path(path), "invalid_output");
    require_or_fail(file_system.status(path) == PathKind::missing, "invalid_output");
}

void capture_stable_frame(const CaptureContext& context, CaptureServices& services,
                          WindowHandle window, const EditorTick& tick) {
    const std::u16string output_path = option_value(*context.options, u"--output");
    // Checked before the loop, so an unusable path fails at once and not after seconds of waiting.
    check_new_output_path(output_path, services.file_system());
    record_stage(*context.stages, "render");

    CaptureMetrics& metrics = *context.metrics;
    LoopState state;
    state.start_ns = services.now_ns();
    state.next_grab_ns = state.start_ns;
    for (;;) {
        if (services.now_ns() - state.start_ns >= loop_limit_ns) {
            break;
        }
        services.pump_messages();
        if (tick) {
            tick();
        }
        // The scan comes before the grab, so a pass that finds a foreign window ends the run
        // without taking another picture.
        if (services.scan_foreign_windows(window, run_diagnostic_text())) {
            throw Failure{"plugin_dialog"};
        }
        if (services.now_ns() >= state.next_grab_ns &&
            grab_and_compare(context, services, window, state)) {
            break;
        }
        if (!context.visible_desktop && metrics.nonblankFrames == 0 &&
            metrics.readableFrames >= private_early_stop_readable &&
            services.now_ns() - state.start_ns >= private_early_stop_ns) {
            break;
        }
        services.sleep_ms(pass_sleep_ms);
    }

    // The near count is the streak at the loop's end, not a total, and a failed, blank or resized
    // frame sets it to 0. A count of 3 therefore also proves that the previous frame holds pixels.
    if (!state.final_frame.has_pixels() && metrics.nonblankFrames >= animated_min_nonblank &&
        state.near_count >= animated_min_near) {
        state.final_frame = state.previous;
        metrics.animatedFrame = true;
    }
    if (!state.final_frame.has_pixels()) {
        // The previous frame is empty when the last grab failed or was blank; no diagnostic
        // picture is written then.
        if (state.previous.has_pixels() && has_option(*context.options, u"--diagnostic-frame")) {
            const std::u16string diagnostic_path =
                option_value(*context.options, u"--diagnostic-frame");
            check_new_output_path(diagnostic_path, services.file_system());
            services.write_png(state.previous, diagnostic_path);
        }
        throw Failure{metrics.nonblankFrames > 0 ? "capture_unstable" : "capture_empty"};
    }

    // Must precede make_opaque, which changes the final frame's alpha bytes while the early frame
    // keeps them as grabbed. The early frame can still be empty here after the animated fallback.
    metrics.earlyMatchesFinal = frames_agree(state.early, state.final_frame);
    record_stage(*context.stages, "encode");
    make_opaque(state.final_frame);
    services.write_png(state.final_frame, output_path);
}

} // namespace quillarby::plugin_host
