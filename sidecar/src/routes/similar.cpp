#include "routes/similar.h"

#include "http/response.h"
#include "http/validation.h"
#include "similar/descriptor_store.h"
#include "sound/asset_record.h"
#include "sound/path_guard.h"
#include "sound/search_request.h"

#include <algorithm>
#include <optional>

namespace quillarby::sidecar {

using nlohmann::json;

class SimilarSearch {
public:
    SimilarSearch(Store& store, const SidecarConfig& config)
        : store(store), sounds(config.sound_library_dirs) {}
    Store& store;
    PathGuard sounds;
};

namespace {

constexpr std::int64_t kDefaultTop = 100;
constexpr std::int64_t kMaxTop = 500;

std::int64_t read_top(const std::optional<std::int64_t>& top) {
    const std::int64_t value = top.value_or(kDefaultTop);
    if (value < 1 || value > kMaxTop) {
        throw ValidationError("Input should be between 1 and " + std::to_string(kMaxTop),
                              {"query", "top"}, "less_than_equal");
    }
    return value;
}

[[noreturn]] void similar_failed(const std::string& message) {
    throw ApiError(http::status::unprocessable_entity, "SIMILAR_SEARCH_FAILED", message);
}

HttpResponse similar_to_asset(SimilarSearch& search, const Request& request) {
    const std::int64_t id = request.param_int("id");
    const std::int64_t top = read_top(query_integer(request, "top"));
    const SearchScope scope = parse_search_scope(request);
    auto seed = search.store.with([&](Database& db) -> std::optional<json> {
        auto select =
            db.prepare("SELECT " + asset_select_list() + " FROM sound_assets a WHERE a.id = ?1");
        select.bind(1, id);
        if (!select.step()) {
            return std::nullopt;
        }
        return asset_record(select);
    });
    if (!seed) {
        throw ApiError(http::status::not_found, "not_found", "Sound not found.");
    }
    std::optional<std::vector<std::int64_t>> database_ids = scope.database_ids;
    if (scope.database_id) {
        database_ids = std::vector<std::int64_t>{*scope.database_id};
    }
    if (database_ids && database_ids->empty()) {
        throw ApiError(http::status::unprocessable_entity, "EMPTY_SEARCH_SCOPE",
                       "Select at least one database.");
    }
    const auto verdict = search.sounds.check((*seed)["path"].get<std::string>());
    if (verdict.verdict != PathGuard::Verdict::Allowed) {
        throw ApiError(http::status::not_found, "SOURCE_UNAVAILABLE",
                       "The sound's file cannot be read.");
    }
    const auto query = sound_descriptors(search.store, id, verdict.file);
    if (!query) {
        similar_failed("The sound could not be analysed.");
    }
    json records = similar_records(search, *query, database_ids, top, id);
    const auto total = static_cast<std::int64_t>(records.size());
    return json_response(
        {{"asset", std::move(*seed)}, {"records", std::move(records)}, {"total", total}});
}

} // namespace

json similar_records(SimilarSearch& search, const SoundDescriptors& query,
                     const std::optional<std::vector<std::int64_t>>& database_ids, std::int64_t top,
                     std::int64_t exclude_id) {
    // The library's statistics come from every described sound; the candidates are those in
    // scope. Sounds the analysis has not reached yet are not candidates (it runs in the
    // background after every import, not here).
    const auto library = library_descriptors(search.store);
    std::vector<const SoundDescriptors*> all;
    all.reserve(library.size());
    for (const auto& entry : library) {
        all.push_back(&entry.values);
    }
    const auto stats = descriptor_statistics(all);
    const auto target = standardised(query, stats);
    std::vector<std::pair<double, std::int64_t>> ranked;
    for (const auto& entry : library) {
        const bool in_scope = !database_ids || std::find(database_ids->begin(), database_ids->end(),
                                                         entry.database_id) != database_ids->end();
        if (entry.asset_id == exclude_id || !in_scope) {
            continue;
        }
        ranked.emplace_back(descriptor_distance(target, standardised(entry.values, stats)),
                            entry.asset_id);
    }
    // Ties go to the lower id, so equal sounds always come in the same order.
    const auto shown = std::min<std::size_t>(ranked.size(), static_cast<std::size_t>(top));
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown),
                      ranked.end());
    ranked.resize(shown);
    json records = json::array();
    search.store.with([&](Database& db) {
        auto select =
            db.prepare("SELECT " + asset_select_list() + " FROM sound_assets a WHERE a.id = ?1");
        for (const auto& [distance, id] : ranked) {
            select.reset();
            select.bind(1, id);
            if (!select.step()) {
                continue;
            }
            json record = asset_record(select);
            record["similarity_score"] = std::round(similarity_score(distance) * 10.0) / 10.0;
            records.push_back(std::move(record));
        }
    });
    return records;
}

std::shared_ptr<SimilarSearch> register_similar_routes(RouteContext& context) {
    auto search = std::make_shared<SimilarSearch>(context.store, context.config);
    context.router.add(
        http::verb::get, "/sound-library/assets/{id}/similar",
        [search](const Request& request) { return similar_to_asset(*search, request); });
    // No REAPER is reachable from this sidecar: the selected item there cannot be read.
    context.router.add(http::verb::post, "/sound-library/similar/daw-selection",
                       [](const Request& request) -> HttpResponse {
                           (void)request.json();
                           throw ApiError(http::status::service_unavailable, "DAW_UNAVAILABLE",
                                          "REAPER Bridge is not connected.");
                       });
    return search;
}

} // namespace quillarby::sidecar
