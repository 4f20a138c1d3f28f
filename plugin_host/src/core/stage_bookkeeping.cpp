/*
 * Measures how long each stage of a run takes and keeps the result file naming the stage in
 * progress. A stage has no end call of its own: starting the next one books the time since the
 * stage clock to the previous one, and close_current_stage books the last.
 */
#include "stage_bookkeeping.h"

#include "result_text.h"

namespace quillarby::plugin_host {
namespace {

constexpr std::int64_t nanoseconds_per_millisecond = 1'000'000;

void add_elapsed_to_current(StageBookkeeping& stages) {
    const std::int64_t elapsed_ns = stages.clock->now_ns() - stages.stage_clock_ns;
    // Each interval is cut to whole milliseconds, so 1,999,999 ns adds 1. A stage entered again
    // adds to its earlier total.
    stages.totals[stages.current_stage] += elapsed_ns / nanoseconds_per_millisecond;
}

} // namespace

void record_stage(StageBookkeeping& stages, std::string_view stage_name) {
    add_elapsed_to_current(stages);
    stages.current_stage = std::string(stage_name);
    stages.stage_clock_ns = stages.clock->now_ns();
    // Written after the name has changed, so the file names the stage about to run.
    stages.sink->write_whole_file(stages.result_path, placeholder_text(stages.current_stage));
}

// Leaves the stage clock as it is, so a second call would count the same time again.
void close_current_stage(StageBookkeeping& stages) {
    add_elapsed_to_current(stages);
}

StageRecorder make_stage_recorder(StageBookkeeping& stages) {
    // The recorder refers to the bookkeeping, which must outlive it.
    return [&stages](const std::string& stage_name) { record_stage(stages, stage_name); };
}

} // namespace quillarby::plugin_host
