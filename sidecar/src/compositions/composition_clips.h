#pragma once
// A composition's clip list as the edit routes check and change it: where each clip starts on
// the timeline, the checks of a new clip list or timing, and the re-basing that follows a start
// before 0.

#include "http/validation.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillarby::sidecar {

/// The lead shown before 0 when a composition names none, and the largest one.
inline constexpr double kDefaultTimelineLeadMs = 2000.0;
/// The shortest clip, seconds.
inline constexpr double kMinimumClipSeconds = 0.01;

/// Each clip's start in seconds, in clip order: its `startMs` when it has one, else right after
/// the clips before it (plus its `gapBeforeMs`, negative gaps counting as 0).
std::vector<double> clip_starts(const nlohmann::json& clips);

/// A clip's used length in seconds, at least the shortest clip.
double clip_length(const nlohmann::json& clip);

/// The composition's lead: its `timelineVisualLeadMs`, 2000 when absent, kept to 0–2000.
double timeline_lead_ms(const nlohmann::json& composition);

/// Problems of a new clip list for a composition whose current clips are `current`: every clip an
/// object with a known, unrepeated id, a positive integer `assetId`, finite numbers, and
/// `sourceOut` above `sourceIn`. Empty when the list is good.
std::vector<ValidationIssue> clip_list_issues(const nlohmann::json& clips,
                                              const nlohmann::json& current);

struct TimingEdit {
    double start_ms = 0;
    double source_in = 0;
    double source_out = 0;
};

/// Reads a timing body (`startMs`, `sourceIn`, `sourceOut`); throws ValidationError listing
/// every problem.
TimingEdit read_timing_edit(const nlohmann::json& body);

struct Rebased {
    nlohmann::json clips;
    double lead_ms;
};

/// When a clip starts before 0, every clip moves right by that much (each gets its start
/// written out) and the lead drops by the same, so nothing moves on screen. Otherwise the clips
/// and lead as they are.
Rebased rebase_negative_starts(nlohmann::json clips, double lead_ms);

} // namespace quillarby::sidecar
