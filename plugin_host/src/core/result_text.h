#pragma once

#include "capture_metrics.h"
#include "stage_bookkeeping.h"

#include <string>
#include <string_view>

namespace quillarby::plugin_host {

// The texts of the result file (schema 1). Every text is compact JSON with keys in a fixed
// order, built by joining fixed texts; every string goes through json_quote.

// The JSON string literal of a byte string: '"' and '\' escaped with a backslash, bytes below
// 0x20 as \u00xx (lower-case hex), every other byte copied unchanged.
std::string json_quote(std::string_view bytes);

// One class record: classId, name, vendor, category, version.
std::string class_record_json(std::string_view class_id, std::string_view name,
                              std::string_view vendor, std::string_view category,
                              std::string_view version);

// Collects class records into the classes array text: "[" records joined by "," "]".
class ClassesArrayText {
public:
    void add(const std::string& record);
    std::string text() const { return body_ + "]"; }
    bool empty() const { return body_.size() == 1; }

private:
    std::string body_ = "[";
};

// The placeholder written at every stage start.
std::string placeholder_text(std::string_view stage_name);

// The capture method, chosen by the desktop mode alone.
std::string_view capture_method_text(bool visible_desktop);

// Enumeration success.
std::string success_text(std::string_view classes_array);

// Capture success.
std::string capture_success_text(std::string_view classes_array, std::int32_t width,
                                 std::int32_t height, bool visible_desktop);

// After a Failure: its code and the run's diagnostic text.
std::string error_text(std::string_view code, std::string_view diagnostic);

// After any other error.
std::string host_error_text();

std::string metrics_text(const CaptureMetrics& metrics, const StageTotals& totals);

// Replaces the closing "}" of a result text with the stage and the metrics.
std::string complete_result_text(std::string_view result_text, std::string_view stage,
                                 const CaptureMetrics& metrics, const StageTotals& totals);

} // namespace quillarby::plugin_host
