#pragma once
// Find similar: the sounds of the chosen databases nearest to a sound of the library (by stored
// descriptors) or to the selected item in REAPER.

#include "routes/route_context.h"
#include "similar/sound_descriptors.h"

#include <filesystem>
#include <memory>

namespace quillarby::sidecar {

class SimilarSearch;

/// Registers the routes; answers the search so that other routes (takes) can use it.
std::shared_ptr<SimilarSearch> register_similar_routes(RouteContext& context);

/// The records nearest to `query` in the databases of `request`'s scope (`databaseIds`), best
/// first, at most `top`, each with its `similarity_score`; `exclude_id` is left out.
nlohmann::json similar_records(SimilarSearch& search, const SoundDescriptors& query,
                               const std::optional<std::vector<std::int64_t>>& database_ids,
                               std::int64_t top, std::int64_t exclude_id);

} // namespace quillarby::sidecar
