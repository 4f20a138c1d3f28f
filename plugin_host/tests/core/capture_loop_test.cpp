/*
 * Runs capture_stable_frame against scripted grabs on a fake clock, and checks when it settles,
 * which metrics it leaves and what it writes. A test first sets the frame script, the options or
 * the fake files, then calls run, which turns the outcome into a short text, and finally reads the
 * shared metrics, stages and services. Time moves only when the loop sleeps, so frame counts and
 * grab times are exact. The two tests at the end pin the blank, change, stable and near limits
 * that the scripted frames are built around.
 */
#include "capture_loop.h"
#include "fakes.h"
#include "frame_analysis.h"

#include <functional>
#include <gtest/gtest.h>

namespace quillarby::plugin_host {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;

constexpr std::int32_t frame_width = 100;
constexpr std::int32_t frame_height = 50;

// The alpha value 7 is neither 0 nor 255, so a test can tell a frame written as grabbed from one
// whose alpha was made opaque.
CapturedFrame solid_frame(std::uint8_t grey, std::int32_t width = frame_width,
                          std::int32_t height = frame_height) {
    CapturedFrame frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
        frame.pixels[i] = frame.pixels[i + 1] = frame.pixels[i + 2] = grey;
        frame.pixels[i + 3] = 7; // what a print may leave in alpha
    }
    return frame;
}

// Left half dark, right half light: never blank.
CapturedFrame editor_frame(std::int32_t width = frame_width, std::int32_t height = frame_height) {
    CapturedFrame frame = solid_frame(20, width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = width / 2; x < width; ++x) {
            std::uint8_t* pixel = &frame.pixels[(std::size_t(y) * width + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 220;
        }
    }
    return frame;
}

// Changes `percent_of_samples` of the change-test samples (every 23rd pixel) to a far colour.
CapturedFrame with_changed_samples(CapturedFrame frame, int percent_of_samples, int phase) {
    // A sample is 23 pixels of 4 bytes apart, 92 bytes, and the one at offset 0 counts too. The
    // default 100x50 frame has 20000 bytes: 19999 / 92 + 1 = 218 samples.
    const std::size_t samples = (frame.pixels.size() - 1) / 92 + 1;
    // Rounds down: of 218 samples, 3 percent gives 6, 30 percent gives 65 and 50 percent gives
    // 109.
    const std::size_t changed = samples * percent_of_samples / 100;
    for (std::size_t k = 0; k < changed; ++k) {
        const std::size_t offset = k * 92;
        // Both greys are far from the editor's 20 and 220 and from each other: 120 against 160 is
        // a distance of 3 * 40 = 120, well over the limit of 24. Passing the grab index as phase
        // therefore makes each grab differ from the one before it at all the changed samples.
        frame.pixels[offset] = frame.pixels[offset + 1] = frame.pixels[offset + 2] =
            static_cast<std::uint8_t>(phase % 2 == 0 ? 120 : 160);
    }
    return frame;
}

class SyntheticCapture : public CaptureServices {
public:
    std::int64_t now_ns() override { return clock.now; }
    FileSystem& file_system() override { return files; }
    void pump_messages() override { ++pumps; }
    bool scan_foreign_windows(WindowHandle, std::string& diagnostic) override {
        ++scans;
        // Zero means no dialog at all; otherwise the scan with this number, counted from 1, and
        // those after it report one.
        if (dialog_from_scan != 0 && scans >= dialog_from_scan) {
            diagnostic += "#32770 / Dialog / 200x100; ";
            return true;
        }
        return false;
    }
    CapturedFrame grab_frame(WindowHandle) override {
        // Noted relative to the start, so tests can compare plain offsets such as 0, 300, 600.
        grab_times_ms.push_back((clock.now - start) / 1'000'000);
        return next_frame(grab_index++);
    }
    void write_png(const CapturedFrame& frame, const std::u16string& path) override {
        written.emplace_back(path, frame);
    }
    // Sleeping just advances the fake clock, so an eight-second run costs no real waiting.
    void sleep_ms(std::int32_t milliseconds) override { clock.advance_ms(milliseconds); }

    FakeClock clock;
    // Must stay declared after clock, because members are initialised in declaration order.
    std::int64_t start = clock.now;
    FakeFileSystem files;
    std::function<CapturedFrame(int)> next_frame = [](int) { return editor_frame(); };
    int grab_index = 0;
    int pumps = 0;
    int scans = 0;
    int dialog_from_scan = 0;
    std::vector<std::int64_t> grab_times_ms;
    std::vector<std::pair<std::u16string, CapturedFrame>> written;
};

class NullSink : public ResultFileSink {
public:
    // Copies the bytes into a string, since a string_view does not own what it points to.
    bool write_whole_file(const std::u16string&, std::string_view bytes) override {
        placeholders.emplace_back(bytes);
        return true;
    }
    std::vector<std::string> placeholders;
};

class CaptureLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // This text is shared beyond the fixture, so what an earlier test left in it would break
        // the exact comparison in the dialog test.
        run_diagnostic_text().clear();
        stages.clock = &services.clock;
        stages.sink = &sink;
        stages.current_stage = "view_attached";
        stages.stage_clock_ns = services.clock.now;
        options[u"--output"] = u"C:\\out\\editor.png";
    }

    // Gives "ok" or the code of the Failure; any other exception passes through to the test.
    // Metrics, stages and services are not reset between calls within one test.
    std::string run(std::int32_t settle_ms = 2200, bool visible = false) {
        const CaptureContext context{&options, &stages, &metrics, settle_ms, visible};
        try {
            capture_stable_frame(context, services, nullptr, [this] { ++ticks; });
        } catch (const Failure& failure) {
            return failure.code;
        }
        return "ok";
    }

    SyntheticCapture services;
    NullSink sink;
    StageBookkeeping stages;
    CaptureMetrics metrics;
    OptionMap options;
    int ticks = 0;
};

TEST_F(CaptureLoop, StillEditorSettlesOnTheFirstAgreeingGrabAfterTheSettleTime) {
    EXPECT_EQ(run(), "ok");
    // Grabs come every 300 ms. The one at 2100 is still short of the 2200 ms settle time, so the
    // one at 2400 ends the run: 9 frames with 8 agreements between neighbours.
    EXPECT_EQ(services.grab_times_ms,
              (std::vector<std::int64_t>{0, 300, 600, 900, 1200, 1500, 1800, 2100, 2400}));
    EXPECT_EQ(metrics.frames, 9);
    EXPECT_EQ(metrics.readableFrames, 9);
    EXPECT_EQ(metrics.nonblankFrames, 9);
    EXPECT_EQ(metrics.maxStable, 8);
    EXPECT_EQ(metrics.earlyStableMs, 900);
    EXPECT_TRUE(metrics.earlyMatchesFinal);
    EXPECT_FALSE(metrics.animatedFrame);
    EXPECT_EQ(metrics.width, frame_width);
    EXPECT_EQ(stages.current_stage, "encode");
    EXPECT_EQ(stages.totals.count("render"), 1u);
    EXPECT_GT(ticks, 200);
    // One message pump goes with each tick, so the window keeps being served between grabs as
    // well.
    EXPECT_EQ(services.pumps, ticks);

    ASSERT_EQ(services.written.size(), 1u);
    EXPECT_EQ(services.written[0].first, u"C:\\out\\editor.png");
    CapturedFrame expected = editor_frame();
    // The saved image differs from the grab in alpha alone, which is made opaque.
    for (std::size_t i = 3; i < expected.pixels.size(); i += 4) {
        expected.pixels[i] = 255;
    }
    EXPECT_EQ(services.written[0].second.pixels, expected.pixels);
}

TEST_F(CaptureLoop, ShortestSettleTimeMakesEarlyAndFinalTheSameGrab) {
    // With 800 ms the first grab late enough is the one at 900, the same one that gives the early
    // stable time.
    EXPECT_EQ(run(800), "ok");
    EXPECT_EQ(metrics.frames, 4);
    EXPECT_EQ(metrics.earlyStableMs, 900);
    EXPECT_TRUE(metrics.earlyMatchesFinal);
}

TEST_F(CaptureLoop, EarlyFrameThatDiffersFromTheFinalIsReported) {
    services.next_frame = [](int index) {
        // The early frame is taken at 900 ms, from grab 3, before the picture changes at grab 5.
        // The later grabs agree among themselves, so the run still settles, but on a different
        // picture.
        return index < 5 ? editor_frame() : with_changed_samples(editor_frame(), 50, 0);
    };
    EXPECT_EQ(run(), "ok");
    EXPECT_EQ(metrics.earlyStableMs, 900);
    EXPECT_FALSE(metrics.earlyMatchesFinal);
}

TEST_F(CaptureLoop, UnreadableBlankOrResizedGrabsBreakTheRun) {
    // Grabs 0-2 agree before the settle time; then 3 unreadable, 6 blank and 9 of another size
    // each break the run, so only 10-12 settle (a run carried over would settle at grab 4).
    services.next_frame = [](int index) {
        if (index == 3) {
            // Has a size but no pixels, which counts as a frame but not as a readable one.
            return CapturedFrame{frame_width, frame_height, {}};
        }
        if (index == 6) {
            return solid_frame(90);
        }
        if (index == 9) {
            return editor_frame(frame_width + 2, frame_height);
        }
        return editor_frame();
    };
    EXPECT_EQ(run(800), "ok");
    EXPECT_EQ(metrics.frames, 13);
    EXPECT_EQ(metrics.readableFrames, 12);
    EXPECT_EQ(metrics.nonblankFrames, 11);
    // Grabs 10, 11 and 12 give two agreements, which is enough to settle once the settle time has
    // passed.
    EXPECT_EQ(metrics.maxStable, 2);
}

TEST_F(CaptureLoop, FlatEditorOnThePrivateDesktopStopsEarlyAsEmpty) {
    services.next_frame = [](int) { return solid_frame(128); };
    options[u"--diagnostic-frame"] = u"C:\\out\\diag.png";
    EXPECT_EQ(run(), "capture_empty");
    EXPECT_EQ(metrics.frames, 12);
    EXPECT_EQ(metrics.readableFrames, 12);
    EXPECT_EQ(metrics.nonblankFrames, 0);
    // Twelve grabs at 0 to 3300 ms, then the loop gives up at 3500, before a thirteenth at 3600.
    EXPECT_EQ((services.clock.now - services.start) / 1'000'000, 3500);
    // An empty capture leaves no diagnostic image, even though a path for one was given.
    EXPECT_TRUE(services.written.empty());
    EXPECT_EQ(stages.current_stage, "render");
}

TEST_F(CaptureLoop, FlatEditorOnTheVisibleDesktopRunsTheFullEightSeconds) {
    services.next_frame = [](int) { return solid_frame(128); };
    EXPECT_EQ(run(2200, true), "capture_empty");
    // Grabs at 0 to 7800 ms make 27; the next would fall at 8100, past the end.
    EXPECT_EQ(metrics.frames, 27);
    EXPECT_EQ((services.clock.now - services.start) / 1'000'000, 8000);
}

TEST_F(CaptureLoop, MovingMetersFallBackToTheLastFrameAsAnimated) {
    // 6 of 218 samples change, about 2.8 percent: too many for stable, which needs under 1
    // percent, but within near, which needs under 5.
    services.next_frame = [](int index) { return with_changed_samples(editor_frame(), 3, index); };
    EXPECT_EQ(run(), "ok");
    EXPECT_TRUE(metrics.animatedFrame);
    EXPECT_EQ(metrics.maxStable, 0);
    EXPECT_EQ(metrics.frames, 27);
    ASSERT_EQ(services.written.size(), 1u);
    // The last of 27 grabs has index 26, an even phase, so its changed samples are 120.
    CapturedFrame last = with_changed_samples(editor_frame(), 3, 26);
    for (std::size_t i = 3; i < last.pixels.size(); i += 4) {
        last.pixels[i] = 255;
    }
    EXPECT_EQ(services.written[0].second.pixels, last.pixels);
}

TEST_F(CaptureLoop, RestlessEditorFailsUnstableAndLeavesTheDiagnosticFrameAsGrabbed) {
    // 65 of 218 samples change, about 30 percent, so neighbouring grabs are not even near and
    // there is no animated fallback.
    services.next_frame = [](int index) { return with_changed_samples(editor_frame(), 30, index); };
    options[u"--diagnostic-frame"] = u"C:\\out\\diag.png";
    EXPECT_EQ(run(), "capture_unstable");
    ASSERT_EQ(services.written.size(), 1u);
    EXPECT_EQ(services.written[0].first, u"C:\\out\\diag.png");
    EXPECT_EQ(services.written[0].second.pixels[3], 7); // alpha untouched
    EXPECT_EQ(stages.current_stage, "render");
}

TEST_F(CaptureLoop, ExistingDiagnosticPathTurnsUnstableIntoInvalidOutput) {
    services.next_frame = [](int index) { return with_changed_samples(editor_frame(), 30, index); };
    options[u"--diagnostic-frame"] = u"C:\\out\\diag.png";
    services.files.kinds[u"C:\\out\\diag.png"] = PathKind::file;
    EXPECT_EQ(run(), "invalid_output");
    // The file already at that path is not overwritten.
    EXPECT_TRUE(services.written.empty());
}

TEST_F(CaptureLoop, ForeignWindowEndsTheRunWithItsDiagnostic) {
    services.dialog_from_scan = 3;
    EXPECT_EQ(run(), "plugin_dialog");
    // The text appears once, so the loop stopped at the first scan that found the window, the
    // third.
    EXPECT_EQ(run_diagnostic_text(), "#32770 / Dialog / 200x100; ");
    EXPECT_EQ(stages.current_stage, "render");
}

TEST_F(CaptureLoop, BadOutputPathFailsBeforeRender) {
    const std::pair<std::u16string, bool> cases[] = {
        {u"", false}, {u"editor.png", false}, {u"C:\\out\\exists.png", true}};
    for (const auto& [path, exists] : cases) {
        options[u"--output"] = path;
        if (exists) {
            services.files.kinds[path] = PathKind::file;
        }
        EXPECT_EQ(run(), "invalid_output");
        EXPECT_EQ(stages.current_stage, "view_attached");
        EXPECT_EQ(metrics.frames, 0);
    }
    options.erase(u"--output");
    EXPECT_EQ(run(), "invalid_output");
    options[u"--output"] = u"C:\\locked\\x.png";
    services.files.failing.insert(u"C:\\locked\\x.png");
    // A file system error is not a Failure, so run lets it through instead of returning a code.
    EXPECT_THROW(run(), FileSystemError);
}

TEST(FrameTests, BlankAndChangeThresholds) {
    CapturedFrame frame = solid_frame(100);
    EXPECT_TRUE(is_blank_frame(frame));
    // Blank samples are 68 bytes apart, every 17th pixel, so this changes sample 5, which is pixel
    // 85.
    frame.pixels[68 * 5] = frame.pixels[68 * 5 + 1] = frame.pixels[68 * 5 + 2] = 112;
    EXPECT_TRUE(is_blank_frame(frame)); // spread 12
    frame.pixels[68 * 5] = frame.pixels[68 * 5 + 1] = frame.pixels[68 * 5 + 2] = 113;
    EXPECT_FALSE(is_blank_frame(frame)); // spread 13
    CapturedFrame off_sample = solid_frame(100);
    off_sample.pixels[4] = 255; // pixel 1 is no blank sample
    EXPECT_TRUE(is_blank_frame(off_sample));

    const CapturedFrame base = solid_frame(100);
    CapturedFrame later = base;
    // Byte 92 starts the second change sample, pixel 23. The distance is the sum over the three
    // colour channels, here 8 + 8 + 8.
    later.pixels[92] += 8;
    later.pixels[93] += 8;
    later.pixels[94] += 8; // distance 24: unchanged
    EXPECT_EQ(compare_frames(base, later).changed, 0u);
    later.pixels[94] += 1; // distance 25: changed
    EXPECT_EQ(compare_frames(base, later).changed, 1u);
    later.pixels[3] = 0; // alpha is not looked at
    EXPECT_EQ(compare_frames(base, later).changed, 1u);
    EXPECT_EQ(compare_frames(base, later).samples, (base.pixels.size() - 1) / 92 + 1);
}

TEST(FrameTests, StableAndNearBoundaries) {
    // The limits are strict: 1 of 100 is exactly 1 percent and fails, while 1 of 101 is just below
    // it and passes. Near does the same at 5 percent.
    EXPECT_TRUE((SampleComparison{100, 0}.stable()));
    EXPECT_FALSE((SampleComparison{100, 1}.stable()));
    EXPECT_TRUE((SampleComparison{101, 1}.stable()));
    EXPECT_TRUE((SampleComparison{100, 4}.near()));
    EXPECT_FALSE((SampleComparison{100, 5}.near()));
}

} // namespace
} // namespace quillarby::plugin_host
