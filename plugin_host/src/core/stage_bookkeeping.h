#pragma once

#include "host_services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quillarby::plugin_host {

// Stage totals ordered by the unsigned bytes of the stage name (std::string's ordering).
using StageTotals = std::map<std::string, std::int64_t>;

// The run's stage bookkeeping: the four items `record_stage` works on, plus the clock and the
// file sink it uses to do so.
struct StageBookkeeping {
    StageTotals totals;
    std::string current_stage = "startup";
    std::int64_t stage_clock_ns = 0;
    std::u16string result_path;
    MonotonicClock* clock = nullptr;
    ResultFileSink* sink = nullptr;
};

// Ends the current stage's time, begins the named stage and rewrites the result file with the
// placeholder naming it. A failed write is ignored.
void record_stage(StageBookkeeping& stages, std::string_view stage_name);

// Adds the time since the stage clock to the current stage's total (used once, at the end).
void close_current_stage(StageBookkeeping& stages);

// What the VST2 and CLAP runs call at each stage start.
using StageRecorder = std::function<void(const std::string& stage_name)>;

StageRecorder make_stage_recorder(StageBookkeeping& stages);

} // namespace quillarby::plugin_host
