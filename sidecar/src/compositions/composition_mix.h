#pragma once
// Renders a composition's clips into one WAV file: each clip's used part of its source, with its
// gain and fades, at its place on the timeline. A mix that would peak above the limit is lowered
// as a whole until it peaks at the limit, and the reduction is reported.

#include "sound/path_guard.h"

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

struct MixClip {
    std::filesystem::path file;
    double start_seconds = 0;
    double source_in = 0;
    double source_out = 0;
    double gain_db = 0;
    double fade_in_ms = 0;
    double fade_out_ms = 0;
};

struct RenderedMix {
    std::filesystem::path path;
    double duration_seconds = 0;
    /// The mix's peak after any reduction, at most the limit; -120 for silence.
    double peak_dbfs = -120;
    /// By how much the whole mix was lowered to stay at the limit; 0 when it was not.
    double reduction_db = 0;
    /// Where the mix first reaches -60 dBFS; 0 when it never does.
    double first_audible_seconds = 0;
};

/// The loudest a mix may peak.
inline constexpr double kMixPeakLimitDbfs = -1.0;
/// The longest mix rendered.
inline constexpr double kMaxMixSeconds = 600.0;

/// Writes the mix to `output` (through a temporary file beside it, so a failure leaves nothing);
/// the reason as text when a source cannot be read or the file cannot be written. With `guard`,
/// each source is judged by the file it opens (see open_allowed_file).
std::variant<RenderedMix, std::string> render_composition_mix(const std::vector<MixClip>& clips,
                                                              const std::filesystem::path& output,
                                                              const PathGuard* guard = nullptr);

} // namespace quillarby::sidecar
