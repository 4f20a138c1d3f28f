/*
 * Pins the exact text of the JSON results and the way stage times are counted. Small builders make
 * an object for success, capture, error or a run still under way, and complete_result_text extends
 * such an object with the stage, the metrics and the stage times. Recording a stage closes the one
 * before it, adds its time to the totals and writes a placeholder that names the new stage. Texts
 * are compared whole, so key order and spacing matter.
 */
#include "fakes.h"
#include "result_text.h"
#include "stage_bookkeeping.h"

#include <gtest/gtest.h>

namespace quillarby::plugin_host {
namespace {

TEST(JsonQuote, EscapesOnlyQuoteBackslashAndControlBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\t\n", R"("\u0009\u000a")"},
        {"\x1f", R"("\u001f")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\xc3\xa9/\x7f", "\"\xc3\xa9/\x7f\""},
        {"\xff\x80", "\"\xff\x80\""},
    };
    for (const auto& [input, quoted] : cases) {
        EXPECT_EQ(json_quote(input), quoted);
    }
}

TEST(ResultTexts, VariantsHaveTheirKeysInOrder) {
    EXPECT_EQ(class_record_json("id", "Na\nme", "", "", ""),
              R"({"classId":"id","name":"Na\u000ame","vendor":"","category":"","version":""})");
    EXPECT_EQ(placeholder_text("render"),
              R"({"schema":1,"status":"error","code":"process_exited","stage":"render"})");
    EXPECT_EQ(success_text("[]"), R"({"schema":1,"status":"ok","classes":[]})");
    EXPECT_EQ(capture_success_text("[]", 300, 200, false),
              R"({"schema":1,"status":"ok","classes":[],"width":300,"height":200,)"
              R"("method":"private-desktop-printwindow"})");
    EXPECT_EQ(capture_success_text("[]", 24, 24, true),
              R"({"schema":1,"status":"ok","classes":[],"width":24,"height":24,)"
              R"("method":"normal-desktop-printwindow"})");
    // An empty diagnostic still gets its key, while the host_error text has no such key at all.
    EXPECT_EQ(error_text("capture_empty", ""),
              R"({"schema":1,"status":"error","code":"capture_empty","diagnostic":""})");
    EXPECT_EQ(host_error_text(), R"({"schema":1,"status":"error","code":"host_error"})");

    ClassesArrayText classes;
    EXPECT_EQ(classes.text(), "[]");
    classes.add("{}");
    classes.add("{}");
    EXPECT_EQ(classes.text(), "[{},{}]");
}

TEST(ResultTexts, CompletionAddsStageAndMetricsWithStagesInByteOrder) {
    CaptureMetrics metrics;
    metrics.frames = 5;
    metrics.readableFrames = 4;
    metrics.nonblankFrames = 3;
    metrics.maxStable = 2;
    metrics.width = 320;
    metrics.height = 240;
    metrics.earlyStableMs = -1;
    metrics.earlyMatchesFinal = true;
    // Given out of order and expected sorted: view_attach comes before view_attached because it is
    // a prefix of it. A stage of 0 ms is still written.
    const StageTotals totals{
        {"view_attached", 7}, {"view_attach", 1}, {"component_create", 0}, {"startup", 12}};
    EXPECT_EQ(complete_result_text(error_text("x", "d"), "render", metrics, totals),
              R"({"schema":1,"status":"error","code":"x","diagnostic":"d","stage":"render",)"
              R"("metrics":{"frames":5,"readableFrames":4,"nonblankFrames":3,"maxStable":2,)"
              R"("width":320,"height":240,"earlyStableMs":-1,"earlyMatchesFinal":true,)"
              R"("animatedFrame":false,"component_createMs":0,"startupMs":12,)"
              R"("view_attachMs":1,"view_attachedMs":7}})");
}

class RecordingSink : public ResultFileSink {
public:
    bool write_whole_file(const std::u16string& path, std::string_view bytes) override {
        writes.emplace_back(path, std::string(bytes));
        // Reports failure for each write, which shows that recording stages carries on when a
        // placeholder cannot be written.
        return false;
    }
    std::vector<std::pair<std::u16string, std::string>> writes;
};

TEST(RecordStage, AddsTruncatedMillisecondsAndWritesThePlaceholder) {
    testing::FakeClock clock;
    RecordingSink sink;
    StageBookkeeping stages;
    // The first stage is timed from this reading, so it must be set before the clock moves.
    stages.stage_clock_ns = clock.now;
    stages.result_path = u"C:\\r.json";
    stages.clock = &clock;
    stages.sink = &sink;

    clock.now += 2'999'999; // 2.999999 ms counts as 2
    record_stage(stages, "startup");
    // Counts as 0 ms. Each interval is cut by itself and its remainder dropped; carrying the
    // 0.999999 ms over from the first interval would have given 1 here.
    clock.now += 999'999;
    record_stage(stages, "module_load");
    clock.advance_ms(5);
    record_stage(stages, "startup"); // a name recorded again keeps adding
    clock.advance_ms(1);
    close_current_stage(stages);

    // The time goes to the stage that was running, not to the one being recorded: startup gets 2 +
    // 0 + 1 and module_load gets 5.
    EXPECT_EQ(stages.totals, (StageTotals{{"module_load", 5}, {"startup", 3}}));
    EXPECT_EQ(stages.current_stage, "startup");
    // One write for each record_stage call; closing the last stage adds its time but writes
    // nothing.
    ASSERT_EQ(sink.writes.size(), 3u);
    EXPECT_EQ(sink.writes[1].first, u"C:\\r.json");
    EXPECT_EQ(sink.writes[1].second, placeholder_text("module_load"));
}

} // namespace
} // namespace quillarby::plugin_host
