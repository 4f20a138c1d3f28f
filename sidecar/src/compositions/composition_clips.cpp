/*
 * Places clips held as JSON on the timeline, checks proposed clip lists and timing edits, and
 * shifts a composition right when a start falls before 0. Placement reads leniently: a number that
 * is missing, null or not finite is replaced by a fallback, while the checks collect issues for
 * the caller to report. Positions come from one pass that carries the end of the clips so far, and
 * the re-basing uses that pass to turn implied starts into written ones. Starts, gaps and the lead
 * are stored in milliseconds; source ranges and computed starts are in seconds.
 */
#include "compositions/composition_clips.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

constexpr const char* kNumberKeys[] = {"startMs", "gapBeforeMs", "sourceIn",  "sourceOut",
                                       "gainDb",  "fadeInMs",    "fadeOutMs", "order"};

bool finite_number(const json& value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

double number_or(const json& clip, const char* key, double fallback) {
    const auto found = clip.find(key);
    return found != clip.end() && finite_number(*found) ? found->get<double>() : fallback;
}

// Decides between a written and an implied position. A null `startMs` counts as none, so such a
// clip follows the ones before it.
bool has_start(const json& clip) {
    const auto found = clip.find("startMs");
    return found != clip.end() && finite_number(*found);
}

ValidationIssue issue(std::string msg, json loc, std::string type) {
    return {std::move(msg), std::move(loc), std::move(type)};
}

} // namespace

double clip_length(const json& clip) {
    // The floor also covers ranges that are empty or reversed: `sourceIn` 1.5 without a
    // `sourceOut` gives -1.5, which becomes 0.01.
    return std::max(kMinimumClipSeconds,
                    number_or(clip, "sourceOut", 0.0) - number_or(clip, "sourceIn", 0.0));
}

std::vector<double> clip_starts(const json& clips) {
    std::vector<double> starts;
    double running_end = 0.0;
    for (const auto& clip : clips) {
        const double start =
            has_start(clip)
                ? clip["startMs"].get<double>() / 1000.0
                : running_end + std::max(0.0, number_or(clip, "gapBeforeMs", 0.0)) / 1000.0;
        const double end = start + clip_length(clip);
        // A clip with its own start may lie before earlier clips, so it must not pull the running
        // end back. With clips at 5–7 s and then 1–2 s, the end stays 7, and a following clip with
        // a 500 ms gap starts at 7.5.
        running_end = has_start(clip) ? std::max(running_end, end) : end;
        starts.push_back(start);
    }
    return starts;
}

double timeline_lead_ms(const json& composition) {
    return std::clamp(number_or(composition, "timelineVisualLeadMs", kDefaultTimelineLeadMs), 0.0,
                      kDefaultTimelineLeadMs);
}

std::vector<ValidationIssue> clip_list_issues(const json& clips, const json& current) {
    std::vector<ValidationIssue> issues;
    if (!clips.is_array()) {
        issues.push_back(issue("Input should be a valid list", {"body", "clips"}, "list_type"));
        return issues;
    }
    std::set<std::string> known;
    for (const auto& clip : current) {
        if (clip.is_object() && clip.contains("id") && clip["id"].is_string()) {
            known.insert(clip["id"].get<std::string>());
        }
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const auto& clip = clips[i];
        const json at = {"body", "clips", i};
        if (!clip.is_object()) {
            issues.push_back(issue("Input should be a valid object", at, "dict_type"));
            // The field checks below need an object, so the other problems of this entry are not
            // looked for.
            continue;
        }
        const auto id = clip.find("id");
        if (id == clip.end() || !id->is_string()) {
            issues.push_back(issue("Field required", {"body", "clips", i, "id"}, "missing"));
        } else if (known.count(id->get<std::string>()) == 0) {
            // An unknown id is reported here and never reaches `seen`, so repeating it gives the
            // same issue again, not a duplicate one.
            issues.push_back(issue("Clip is not part of this composition",
                                   {"body", "clips", i, "id"}, "foreign_clip"));
        } else if (!seen.insert(id->get<std::string>()).second) {
            issues.push_back(
                issue("Clip appears more than once", {"body", "clips", i, "id"}, "duplicate_clip"));
        }
        const auto asset = clip.find("assetId");
        if (asset == clip.end() || !asset->is_number_integer() || asset->get<std::int64_t>() <= 0) {
            issues.push_back(issue("Input should be a positive integer",
                                   {"body", "clips", i, "assetId"}, "positive_int"));
        }
        // Null passes as if the key were absent, which matches how `number_or` reads it later.
        for (const char* key : kNumberKeys) {
            const auto value = clip.find(key);
            if (value != clip.end() && !value->is_null() && !finite_number(*value)) {
                issues.push_back(issue("Input should be a finite number", {"body", "clips", i, key},
                                       "finite_number"));
            }
        }
        if (number_or(clip, "sourceIn", 0.0) < 0.0) {
            issues.push_back(issue("Input should be greater than or equal to 0",
                                   {"body", "clips", i, "sourceIn"}, "greater_than_equal"));
        }
        // A missing `sourceOut` is accepted, and one that is not finite was already reported
        // above. A missing `sourceIn` counts as 0, so a `sourceOut` of 0 on its own is an issue.
        const auto out = clip.find("sourceOut");
        if (out != clip.end() && finite_number(*out) &&
            out->get<double>() <= number_or(clip, "sourceIn", 0.0)) {
            issues.push_back(issue("sourceOut must be greater than sourceIn",
                                   {"body", "clips", i, "sourceOut"}, "source_range"));
        }
    }
    return issues;
}

TimingEdit read_timing_edit(const json& body) {
    require_object(body);
    std::vector<ValidationIssue> issues;
    TimingEdit edit;
    // Stores the value and returns true only when it is usable, so the range checks below never
    // compare a default left in `edit`.
    const auto read = [&](const char* key, double& into) {
        const auto value = body.find(key);
        if (value == body.end() || value->is_null()) {
            issues.push_back(issue("Field required", {"body", key}, "missing"));
        } else if (!finite_number(*value)) {
            issues.push_back(
                issue("Input should be a finite number", {"body", key}, "finite_number"));
        } else {
            into = value->get<double>();
            return true;
        }
        return false;
    };
    // A negative start is accepted here, unlike a negative `sourceIn`; `rebase_negative_starts`
    // can deal with it afterwards.
    read("startMs", edit.start_ms);
    const bool has_in = read("sourceIn", edit.source_in);
    const bool has_out = read("sourceOut", edit.source_out);
    if (has_in && edit.source_in < 0.0) {
        issues.push_back(issue("Input should be greater than or equal to 0", {"body", "sourceIn"},
                               "greater_than_equal"));
    }
    if (has_in && has_out && edit.source_out <= edit.source_in) {
        issues.push_back(issue("sourceOut must be greater than sourceIn", {"body", "sourceOut"},
                               "source_range"));
    }
    if (!issues.empty()) {
        throw ValidationError(std::move(issues));
    }
    edit.start_ms = std::round(edit.start_ms);
    return edit;
}

Rebased rebase_negative_starts(json clips, double lead_ms) {
    // Taken before anything is written, because giving one clip a new start would change the
    // implied starts of those after it.
    const auto starts = clip_starts(clips);
    double earliest_ms = 0.0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Implied starts cannot be negative, since the running end begins at 0 and gaps are not
        // below 0. Looking at written starts is therefore enough.
        if (has_start(clips[i])) {
            earliest_ms = std::min(earliest_ms, clips[i]["startMs"].get<double>());
        }
    }
    if (earliest_ms >= 0.0) {
        return {std::move(clips), lead_ms};
    }
    const double shift_ms = -earliest_ms;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Starts of -300 and 1200 ms with a lead of 2000 become 0 and 1500 with a lead of 1700. A
        // shift larger than the lead leaves the lead at 0. Any `gapBeforeMs` stays in the clip but
        // no longer counts, as a written start wins.
        clips[i]["startMs"] = std::llround(starts[i] * 1000.0 + shift_ms);
    }
    return {std::move(clips), std::max(0.0, lead_ms - shift_ms)};
}

} // namespace quillarby::sidecar
