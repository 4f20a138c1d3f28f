#pragma once
// Find similar: the sounds of the chosen databases nearest to a sound of the library (by stored
// descriptors) or to the selected item in REAPER. A search asked while the audio analysis has
// not yet described every sound in scope waits for it (its sounds first) and answers the whole
// ranking, or, when the wait is over first, 503 ANALYSIS_RUNNING saying how far it is.

#include "routes/route_context.h"
#include "similar/sound_descriptors.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace quillarby::sidecar {

class SimilarSearch;
class DescriptorAnalysis;

struct SimilarSearchOptions {
    /// How long a search waits for the analysis of its databases.
    std::chrono::milliseconds wait{15000};
    /// Searches that run (and wait) at once, and that wait for a thread; more are refused.
    std::size_t threads = 4;
    std::size_t waiting = 32;
};

/// Registers the routes; answers the search so that other routes (takes) can use it.
/// `analysis`: the audio analysis whose descriptors the searches compare (none: what is stored).
std::shared_ptr<SimilarSearch> register_similar_routes(RouteContext& context,
                                                       std::shared_ptr<DescriptorAnalysis> analysis,
                                                       SimilarSearchOptions options = {});

/// The pool the searches run on, for other routes that search (takes).
std::shared_ptr<WorkPool> similar_work_pool(const SimilarSearch& search);

/// The records nearest to `query` in the databases of `request`'s scope (`databaseIds`), best
/// first, at most `top`, each with its `similarity_score`; `exclude_id` is left out. Waits for
/// the analysis of those databases first (see above); throws ApiError ANALYSIS_RUNNING.
nlohmann::json similar_records(SimilarSearch& search, const SoundDescriptors& query,
                               const std::optional<std::vector<std::int64_t>>& database_ids,
                               std::int64_t top, std::int64_t exclude_id);

} // namespace quillarby::sidecar
