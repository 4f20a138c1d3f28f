/*
 * Builds the JSON texts that a run leaves in its result file. A placeholder stands there while a
 * stage runs; at the end a success or error text is built and complete_result_text extends it with
 * the stage and the metrics. The texts are joined by hand, so the functions that take an array or
 * a record insert it unescaped and depend on it being valid JSON already.
 */
#include "result_text.h"

#include <cstdio>

namespace quillarby::plugin_host {
namespace {

std::string bool_text(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::string json_quote(std::string_view bytes) {
    std::string quoted;
    quoted.reserve(bytes.size() + 2);
    quoted += '"';
    for (const char byte : bytes) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // control bytes; the unsigned value keeps it out of that branch.
        const auto unit = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            quoted += '\\';
            quoted += byte;
        } else if (unit < 0x20) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", unit);
            quoted += escape;
        } else {
            quoted += byte;
        }
    }
    quoted += '"';
    return quoted;
}

std::string class_record_json(std::string_view class_id, std::string_view name,
                              std::string_view vendor, std::string_view category,
                              std::string_view version) {
    return "{\"classId\":" + json_quote(class_id) + ",\"name\":" + json_quote(name) +
           ",\"vendor\":" + json_quote(vendor) + ",\"category\":" + json_quote(category) +
           ",\"version\":" + json_quote(version) + "}";
}

// The body holds the opening bracket from the start, so a length of one means that no record has
// been added and no comma is due. The closing bracket is added by text() on a copy, so records can
// still follow after a call to it.
void ClassesArrayText::add(const std::string& record) {
    if (!empty()) {
        body_ += ',';
    }
    body_ += record;
}

// Worded as an error because it is what remains in the file if the process ends before the next
// write. A reader then sees the stage that was running.
std::string placeholder_text(std::string_view stage_name) {
    return "{\"schema\":1,\"status\":\"error\",\"code\":\"process_exited\",\"stage\":" +
           json_quote(stage_name) + "}";
}

std::string_view capture_method_text(bool visible_desktop) {
    return visible_desktop ? "normal-desktop-printwindow" : "private-desktop-printwindow";
}

std::string success_text(std::string_view classes_array) {
    return "{\"schema\":1,\"status\":\"ok\",\"classes\":" + std::string(classes_array) + "}";
}

std::string capture_success_text(std::string_view classes_array, std::int32_t width,
                                 std::int32_t height, bool visible_desktop) {
    return "{\"schema\":1,\"status\":\"ok\",\"classes\":" + std::string(classes_array) +
           ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"method\":" + json_quote(capture_method_text(visible_desktop)) + "}";
}

std::string error_text(std::string_view code, std::string_view diagnostic) {
    return "{\"schema\":1,\"status\":\"error\",\"code\":" + json_quote(code) +
           ",\"diagnostic\":" + json_quote(diagnostic) + "}";
}

std::string host_error_text() {
    return "{\"schema\":1,\"status\":\"error\",\"code\":\"host_error\"}";
}

std::string metrics_text(const CaptureMetrics& metrics, const StageTotals& totals) {
    std::string text = "{\"frames\":" + std::to_string(metrics.frames) +
                       ",\"readableFrames\":" + std::to_string(metrics.readableFrames) +
                       ",\"nonblankFrames\":" + std::to_string(metrics.nonblankFrames) +
                       ",\"maxStable\":" + std::to_string(metrics.maxStable) +
                       ",\"width\":" + std::to_string(metrics.width) +
                       ",\"height\":" + std::to_string(metrics.height) +
                       ",\"earlyStableMs\":" + std::to_string(metrics.earlyStableMs) +
                       ",\"earlyMatchesFinal\":" + bool_text(metrics.earlyMatchesFinal) +
                       ",\"animatedFrame\":" + bool_text(metrics.animatedFrame);
    // Each stage adds one key, its name plus "Ms": 120 ms in "startup" gives "startupMs":120. The
    // map's ordering keeps the key order the same from run to run.
    for (const auto& [stage, milliseconds] : totals) {
        std::string key = stage;
        key.append("Ms");
        text += ',';
        text += json_quote(key);
        text += ':';
        text += std::to_string(milliseconds);
    }
    text += "}";
    return text;
}

// Drops the last character without looking at it, so the text passed in must end with the closing
// brace of its object. For example {"schema":1} becomes {"schema":1,"stage":...,"metrics":{...}}.
std::string complete_result_text(std::string_view result_text, std::string_view stage,
                                 const CaptureMetrics& metrics, const StageTotals& totals) {
    // The test for empty keeps size() - 1 from wrapping around.
    std::string completed(result_text.substr(0, result_text.empty() ? 0 : result_text.size() - 1));
    completed +=
        ",\"stage\":" + json_quote(stage) + ",\"metrics\":" + metrics_text(metrics, totals) + "}";
    return completed;
}

} // namespace quillarby::plugin_host
