/*
 * Drives a whole host run from its tokens to its exit code against fakes, without loading a real
 * plug-in. FakeHost stands in for the platform and keeps the result writes, while FakeRuns stands
 * in for the format loaders and notes which one was chosen. A refused run writes nothing; an
 * accepted one writes a placeholder for each stage recorded and the full result last, so the last
 * write is read as the outcome. The fakes record stages too, and these appear in the text beside
 * the driver's own.
 */
#include "fakes.h"
#include "result_text.h"
#include "run_driver.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace quillarby::plugin_host {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;

const std::u16string result_path = u"C:\\jobs\\result.json";
const std::u16string clap_path = u"C:\\plugins\\Still.clap";

class FakeHost : public HostPlatform {
public:
    std::int64_t now_ns() override {
        clock.advance_ms(1); // every reading moves time on, so stage times are visible
        return clock.now;
    }
    // Keeps the text even when it then reports failure. Placeholders contain process_exited, so
    // fail_final_write lets them succeed and fails just the finished result.
    bool write_whole_file(const std::u16string& path, std::string_view bytes) override {
        writes.emplace_back(path, std::string(bytes));
        return !(fail_final_write && bytes.find("process_exited") == std::string_view::npos);
    }
    FileSystem& file_system() override { return files; }
    void start_watchdog(std::int32_t timeout_ms) override { watchdog_ms = timeout_ms; }
    void suppress_error_boxes() override {}
    std::optional<std::u16string> thread_desktop_name() override { return desktop; }
    void set_per_monitor_dpi_awareness() override {}
    bool initialize_com() override { return com_ok; }
    // Loads whatever path it is given. The handle is the address of module_token, which is never
    // null and lets free_module check that the same handle came back.
    ModuleHandle load_module(const std::u16string& path) override {
        loaded = path;
        return &module_token;
    }
    void free_module(ModuleHandle module) override { freed = module == &module_token; }
    // Records its stages through the context, as a capture would, and fills three metrics whose
    // values must turn up in the result. The window handle is not used, so the runs may pass null.
    void capture_stable_frame(const CaptureContext& context, WindowHandle,
                              const EditorTick&) override {
        captured_settle_ms = context.settle_ms;
        record_stage(*context.stages, "render");
        context.metrics->frames = 4;
        context.metrics->width = 320;
        context.metrics->height = 240;
        record_stage(*context.stages, "encode");
    }
    // Notes the code and returns, so the driver goes on to its own return value and a test can
    // compare the two.
    void end_process(int exit_code) override { ended_with = exit_code; }

    std::string final_text() const { return writes.empty() ? "" : writes.back().second; }

    FakeClock clock;
    FakeFileSystem files;
    std::vector<std::pair<std::u16string, std::string>> writes;
    bool fail_final_write = false;
    // Stays 0 until the watchdog is started.
    std::int32_t watchdog_ms = 0;
    // Has the prefix that a run without visible mode accepts, so tests that don't care about
    // desktops pass that check.
    std::optional<std::u16string> desktop = u"QuillarbyCapture_42";
    bool com_ok = true;
    int module_token = 0;
    std::u16string loaded;
    bool freed = false;
    std::int32_t captured_settle_ms = 0;
    // Stays -1 while end_process has not been called.
    int ended_with = -1;
};

class FakeRuns : public FormatRuns {
public:
    std::string run_vst2_module(ModuleHandle, bool, const std::string&, const CaptureCallback&,
                                const StageRecorder&) override {
        ran = "vst2";
        return "[]";
    }
    std::string run_clap_module(ModuleHandle, const std::u16string& path, bool capture,
                                const std::string& class_id, const CaptureCallback& callback,
                                const StageRecorder& recorder) override {
        ran = "clap";
        clap_module_path = path;
        clap_class_id = class_id;
        // Recorded before the behaviour hook runs, so whatever the hook throws is reported under
        // module_initialize.
        recorder("module_initialize");
        if (clap_behaviour) {
            clap_behaviour();
        }
        // The callback records render and encode, and teardown follows it, so a capture run ends
        // in stage teardown.
        if (capture) {
            callback(nullptr, [] {});
            recorder("teardown");
        }
        return R"([{"classId":"a"}])";
    }
    // This format returns nothing and hands over its result through a pointer. Leaving the text
    // unset lets a test see how the driver treats a run that produced none.
    void run_vst3_module(const Vst3RunInput& input) override {
        ran = "vst3";
        if (vst3_sets_text) {
            *input.result_text = success_text("[]");
        }
    }

    std::string ran;
    std::u16string clap_module_path;
    std::string clap_class_id;
    std::function<void()> clap_behaviour;
    bool vst3_sets_text = true;
};

class RunDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // The diagnostic text outlives a single test, so text left by an earlier one could
        // otherwise appear in an error result here.
        run_diagnostic_text().clear();
        host.files.kinds[clap_path] = PathKind::file;
        host.files.kinds[u"C:\\plugins\\Synth.vst3"] = PathKind::file;
    }

    int run(std::vector<std::u16string> tokens) { return run_plugin_host(tokens, host, runs); }

    // The same result path can serve several runs in one test, because writes are kept in a list
    // and do not make the file exist in the fake file system.
    int run_with_result(std::vector<std::u16string> tokens) {
        tokens.insert(tokens.begin(), {u"--result", result_path});
        return run(std::move(tokens));
    }

    FakeHost host;
    FakeRuns runs;
};

TEST_F(RunDriver, RefusedRunsWriteNothing) {
    host.files.kinds[u"C:\\jobs\\exists.json"] = PathKind::file;
    host.files.kinds[u"C:\\jobs\\folder"] = PathKind::directory;
    host.files.failing.insert(u"\\\\server\\unreadable\\r.json");
    const std::vector<std::vector<std::u16string>> cases = {
        {},
        {u"--enumerate", clap_path},
        {u"--result", u"result.json", u"--enumerate", clap_path},
        {u"--result", u"C:result.json", u"--enumerate", clap_path},
        {u"--result", u"\\result.json", u"--enumerate", clap_path},
        {u"--result", u"C:\\jobs\\exists.json", u"--enumerate", clap_path},
        {u"--result", u"C:\\jobs\\folder", u"--enumerate", clap_path},
        {u"--result", result_path, u"--capture"},
        {u"--result", result_path, u"--unknown"},
        {u"--result", u"\\\\server\\unreadable\\r.json", u"--enumerate", clap_path},
    };
    for (const auto& tokens : cases) {
        EXPECT_EQ(run(tokens), exit_refused);
    }
    EXPECT_TRUE(host.writes.empty());
    // A refused run just returns its code and does not go through end_process.
    EXPECT_EQ(host.ended_with, -1);
}

TEST_F(RunDriver, EnumerationWritesPlaceholdersThenTheResult) {
    EXPECT_EQ(run_with_result({u"--enumerate", clap_path, u"--ignored", u"x"}), exit_success);
    EXPECT_EQ(host.ended_with, exit_success);
    EXPECT_EQ(runs.ran, "clap");
    EXPECT_EQ(runs.clap_module_path, clap_path);
    // The default, as no --timeout-ms was given.
    EXPECT_EQ(host.watchdog_ms, 30000);
    EXPECT_TRUE(host.freed);
    // Three placeholders, for startup, module_load and module_initialize, and then the finished
    // result.
    ASSERT_EQ(host.writes.size(), 4u);
    EXPECT_EQ(host.writes[0].first, result_path);
    EXPECT_EQ(host.writes[0].second, placeholder_text("startup"));
    EXPECT_EQ(host.writes[1].second, placeholder_text("module_load"));
    EXPECT_EQ(host.writes[2].second, placeholder_text("module_initialize"));
    const std::string& text = host.final_text();
    // Finding the text at position 0 makes this a starts-with check. It stops at the first stage
    // time, because those numbers depend on how often the clock is read. module_initializeMs leads
    // since stage names are sorted by bytes.
    EXPECT_EQ(
        text.rfind(
            R"({"schema":1,"status":"ok","classes":[{"classId":"a"}],"stage":"module_initialize","metrics":{"frames":0,"readableFrames":0,"nonblankFrames":0,"maxStable":0,"width":0,"height":0,"earlyStableMs":0,"earlyMatchesFinal":false,"animatedFrame":false,"module_initializeMs":)",
            0),
        0u)
        << text;
    EXPECT_NE(text.find(R"("module_loadMs":)"), std::string::npos);
    EXPECT_NE(text.find(R"("startupMs":)"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST_F(RunDriver, CaptureReportsSizeMethodAndTheLastSettleTime) {
    // --capture wins over --enumerate when both are given; the enumerated path is not even
    // registered in the fake file system.
    EXPECT_EQ(run_with_result({u"--enumerate", u"C:\\other.clap", u"--capture", clap_path,
                               u"--class-id", u"x\u00e9", u"--output", u"C:\\o.png", u"--settle-ms",
                               u"1000", u"--settle-ms", u"3000"}),
              exit_success);
    EXPECT_EQ(host.loaded, clap_path);
    // The class id goes from UTF-16 to UTF-8, so U+00E9 becomes the two bytes c3 a9.
    EXPECT_EQ(runs.clap_class_id, "x\xc3\xa9");
    EXPECT_EQ(host.captured_settle_ms, 3000);
    const std::string& text = host.final_text();
    EXPECT_NE(
        text.find(
            R"("width":320,"height":240,"method":"private-desktop-printwindow","stage":"teardown")"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("encodeMs":)"), std::string::npos);
}

// Visible mode accepts the desktop named Default, which the other mode rejects, and the method in
// the result changes with it.
TEST_F(RunDriver, VisibleDesktopCaptureUsesTheDefaultDesktop) {
    host.desktop = u"Default";
    EXPECT_EQ(run_with_result(
                  {u"--capture", clap_path, u"--class-id", u"a", u"--desktop-mode", u"visible"}),
              exit_success);
    EXPECT_NE(host.final_text().find("normal-desktop-printwindow"), std::string::npos);
}

TEST_F(RunDriver, Vst3RunSetsTheResultItself) {
    EXPECT_EQ(run_with_result({u"--enumerate", u"C:\\plugins\\Synth.vst3"}), exit_success);
    EXPECT_EQ(runs.ran, "vst3");
    // Unlike after the CLAP run, the driver leaves this handle alone.
    EXPECT_FALSE(host.freed);
    EXPECT_EQ(host.final_text().rfind(
                  R"({"schema":1,"status":"ok","classes":[],"stage":"module_load",)", 0),
              0u);

    // With no text set the driver falls back to host_error and the failure exit code, instead of
    // writing an empty result.
    runs.vst3_sets_text = false;
    EXPECT_EQ(run_with_result({u"--enumerate", u"C:\\plugins\\Synth.vst3"}), exit_failure);
    EXPECT_EQ(host.final_text().rfind(R"({"schema":1,"status":"error","code":"host_error",)", 0),
              0u);
}

struct StartupCase {
    std::vector<std::u16string> tokens;
    std::optional<std::u16string> desktop;
    bool com_ok;
    // Holds just the failure code; the test builds the start of the JSON text around it.
    std::string expected_head;
    std::string stage;
};

TEST_F(RunDriver, StartupFailuresReportCodeAndStage) {
    const std::u16string private_desktop = u"QuillarbyCapture_1";
    // The rows fix the order of checks as well as the limits. A settle time of 8001 with a timeout
    // of 5 reports the settle time, so that is checked first. Text without a number, or one too
    // large for 32 bits, gives host_error and not an invalid_ code. Visible mode needs --capture,
    // and Visible with a capital does not select it. The desktop prefix is matched by case. With
    // no tokens at all the startup checks pass, and the run fails in module_load.
    const std::vector<StartupCase> cases = {
        {{u"--settle-ms", u"799"}, private_desktop, true, "invalid_settle_time", "startup"},
        {{u"--settle-ms", u"8001", u"--timeout-ms", u"5"},
         private_desktop,
         true,
         "invalid_settle_time",
         "startup"},
        {{u"--settle-ms", u"fast"}, private_desktop, true, "host_error", "startup"},
        {{u"--settle-ms", u"99999999999"}, private_desktop, true, "host_error", "startup"},
        {{u"--timeout-ms", u"120001"}, private_desktop, true, "invalid_timeout", "startup"},
        {{u"--timeout-ms", u"999"}, private_desktop, true, "invalid_timeout", "startup"},
        {{u"--enumerate", clap_path, u"--desktop-mode", u"visible"},
         u"Default",
         true,
         "invalid_desktop_mode",
         "startup"},
        {{u"--capture", clap_path, u"--desktop-mode", u"Visible"},
         u"Default",
         true,
         "desktop_unavailable",
         "startup"},
        {{u"--enumerate", clap_path}, u"Default", true, "desktop_unavailable", "startup"},
        {{u"--enumerate", clap_path},
         u"quillarbycapture_1",
         true,
         "desktop_unavailable",
         "startup"},
        {{u"--capture", clap_path, u"--desktop-mode", u"visible"},
         private_desktop,
         true,
         "desktop_unavailable",
         "startup"},
        {{u"--enumerate", clap_path}, std::nullopt, true, "desktop_unavailable", "startup"},
        {{u"--enumerate", clap_path}, private_desktop, false, "com_unavailable", "startup"},
        {{}, private_desktop, true, "module_missing", "module_load"},
        {{u"--enumerate", u"Still.clap"}, private_desktop, true, "module_missing", "module_load"},
    };
    for (const auto& c : cases) {
        // Without this, a run that wrote nothing would be judged by the text of the case before
        // it.
        host.writes.clear();
        host.desktop = c.desktop;
        host.com_ok = c.com_ok;
        EXPECT_EQ(run_with_result(c.tokens), exit_failure);
        const std::string& text = host.final_text();
        // Failures with a code of their own carry a diagnostic key, here empty; host_error has
        // none.
        const std::string head =
            c.expected_head == "host_error"
                ? R"({"schema":1,"status":"error","code":"host_error","stage":")"
                : R"({"schema":1,"status":"error","code":")" + c.expected_head +
                      R"(","diagnostic":"","stage":")";
        EXPECT_EQ(text.rfind(head + c.stage + "\"", 0), 0u) << text;
        if (c.stage == "startup") {
            // startupMs comes straight after the last metric, so even a run that fails this early
            // has its running stage closed and timed.
            EXPECT_NE(text.find(R"("animatedFrame":false,"startupMs":)"), std::string::npos);
            EXPECT_EQ(text.find("module_loadMs"), std::string::npos);
        }
    }
}

TEST_F(RunDriver, WatchdogStartsOnlyAfterTheTimingChecks) {
    // The timeout is valid here, yet the watchdog must stay off because the settle time is refused
    // first.
    EXPECT_EQ(run_with_result({u"--settle-ms", u"799", u"--timeout-ms", u"1000"}), exit_failure);
    EXPECT_EQ(host.watchdog_ms, 0);
    // Leading space and trailing text are tolerated, so this reads as 120000, which is also the
    // highest timeout accepted; 120001 is refused above.
    EXPECT_EQ(run_with_result({u"--enumerate", clap_path, u"--timeout-ms", u" 120000x"}),
              exit_success);
    EXPECT_EQ(host.watchdog_ms, 120000);
}

TEST_F(RunDriver, LoaderFailuresCarryTheDiagnosticAndOtherErrorsBecomeHostError) {
    // Set after SetUp has cleared it, and it must survive the start of the run to reach the error
    // text.
    run_diagnostic_text() = "#32770 / Hi / 10x10; ";
    runs.clap_behaviour = [] { throw Failure{"invalid_descriptor"}; };
    EXPECT_EQ(run_with_result({u"--enumerate", clap_path}), exit_failure);
    EXPECT_EQ(
        host.final_text().rfind(
            R"({"schema":1,"status":"error","code":"invalid_descriptor","diagnostic":"#32770 / Hi / 10x10; ","stage":"module_initialize",)",
            0),
        0u);
    // A run that throws leaves the module loaded; it is freed after a CLAP run that returns
    // normally.
    EXPECT_FALSE(host.freed);

    // An exception that is not a Failure has no code to report, so its message is dropped and the
    // result says host_error.
    runs.clap_behaviour = [] { throw std::runtime_error("plug-in threw"); };
    EXPECT_EQ(run_with_result({u"--enumerate", clap_path}), exit_failure);
    EXPECT_EQ(
        host.final_text().rfind(
            R"({"schema":1,"status":"error","code":"host_error","stage":"module_initialize",)", 0),
        0u);
}

TEST_F(RunDriver, UnwritableFinalResultGivesExitThree) {
    // The placeholders still succeed, so the run itself goes well and just the last write fails.
    // That failure must replace the success code both in the return value and in the code given to
    // end_process.
    host.fail_final_write = true;
    EXPECT_EQ(run_with_result({u"--enumerate", clap_path}), exit_result_unwritable);
    EXPECT_EQ(host.ended_with, exit_result_unwritable);
}

} // namespace
} // namespace quillarby::plugin_host
