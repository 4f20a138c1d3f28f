/*
 * Ranks library sounds by how close their descriptors are to those of a query, which is either a
 * library sound or descriptors handed in by another route family. A request is read and checked
 * first; the search then runs in a separate pool, where it may wait for the descriptor analysis to
 * cover the sounds in scope. similar_records is the common core: it waits, computes statistics
 * over the library, sorts by distance and loads the records to show. If the analysis isn't done in
 * time, the request is refused instead of being answered from part of the sounds.
 */
#include "routes/similar.h"

#include "http/response.h"
#include "http/validation.h"
#include "similar/descriptor_analysis.h"
#include "similar/descriptor_store.h"
#include "sound/asset_record.h"
#include "sound/path_guard.h"
#include "sound/search_request.h"

#include <algorithm>
#include <optional>

namespace quillarby::sidecar {

using nlohmann::json;

// Holds what a search needs beyond its request. Searches on several pool threads use the same
// object, and the one member they change directly is the atomic counter.
class SimilarSearch {
public:
    SimilarSearch(Store& store, std::shared_ptr<LibraryFolders> folders,
                  std::shared_ptr<DescriptorAnalysis> analysis, SimilarSearchOptions options,
                  std::weak_ptr<WorkPool> work)
        : store(store), folders(std::move(folders)), analysis(std::move(analysis)),
          options(options), work(std::move(work)) {}
    Store& store;
    std::shared_ptr<LibraryFolders> folders;
    // May be null; a search then can't start or await a run, and is refused if descriptors are
    // still pending.
    std::shared_ptr<DescriptorAnalysis> analysis;
    SimilarSearchOptions options;
    /// Searches wait there for the analysis, leaving the request threads free. The routes own
    /// it (a search's work, which holds the search, must never be what ends its pool).
    std::weak_ptr<WorkPool> work;
    // Numbers the runs that searches start, so each gets its own name: similar-1, similar-2 and so
    // on. Atomic because two searches may start one at the same moment.
    std::atomic<std::uint64_t> runs_started{0};
};

namespace {

constexpr std::int64_t kDefaultTop = 100;
constexpr std::int64_t kMaxTop = 500;

// A missing top means 100; 1 and 500 are accepted, 0 and 501 are refused. The lower bound also
// matters for the cast to size_t in similar_records, where a negative value would become huge.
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

/// A find-similar request, read on the request thread.
struct SimilarAsk {
    std::int64_t id = 0;
    std::int64_t top = 0;
    // No value means the whole library. An empty list never gets this far, as read_similar_ask
    // refuses it.
    std::optional<std::vector<std::int64_t>> database_ids;
};

SimilarAsk read_similar_ask(const Request& request) {
    SimilarAsk ask{request.param_int("id"), read_top(query_integer(request, "top")), {}};
    const SearchScope scope = parse_search_scope(request);
    ask.database_ids = scope.database_ids;
    // A single database id takes the place of a list, so later code has only one form of scope to
    // handle.
    if (scope.database_id) {
        ask.database_ids = std::vector<std::int64_t>{*scope.database_id};
    }
    if (ask.database_ids && ask.database_ids->empty()) {
        throw ApiError(http::status::unprocessable_entity, "EMPTY_SEARCH_SCOPE",
                       "Select at least one database.");
    }
    return ask;
}

// Finds sounds close to a library sound. Each step needs the one before: the record gives the
// path, the folders' verdict gives the file, and the file gives the descriptors.
HttpResponse similar_to_asset(SimilarSearch& search, const SimilarAsk& ask) {
    const std::int64_t id = ask.id;
    auto seed = search.store.with([&](Database& db) -> std::optional<json> {
        auto select =
            db.prepare("SELECT " + asset_select_list() + " FROM sound_assets a WHERE a.id = ?1");
        select.bind(1, id);
        if (!select.step()) {
            return std::nullopt;
        }
        // Becomes the "asset" of the reply, so the page gets the query sound in the same form as
        // the results.
        return asset_record(select);
    });
    if (!seed) {
        throw ApiError(http::status::not_found, "not_found", "Sound not found.");
    }
    const auto verdict = search.folders->sounds()->check((*seed)["path"].get<std::string>());
    if (verdict.verdict != PathGuard::Verdict::Allowed) {
        throw ApiError(http::status::not_found, "SOURCE_UNAVAILABLE",
                       "The sound's file cannot be read.");
    }
    // Done before the wait for the rest of the library, so a sound that can't be analysed is
    // refused at once.
    const auto query = sound_descriptors(search.store, id, verdict.file);
    if (!query) {
        similar_failed("The sound could not be analysed.");
    }
    // The sound's own id is left out; it would otherwise come first, at distance 0 from itself.
    json records = similar_records(search, *query, ask.database_ids, ask.top, id);
    // Counted before the records are moved into the reply, where their size would read 0. It is
    // the number of records returned, not the number of sounds that were compared.
    const auto total = static_cast<std::int64_t>(records.size());
    return json_response(
        {{"asset", std::move(*seed)}, {"records", std::move(records)}, {"total", total}});
}

std::string analysis_state_text(const DescriptionProgress& progress, bool paused) {
    // With 120 sounds and 30 pending this gives 90, and the text says "(90 of 120 sounds
    // analysed)".
    const std::int64_t described = progress.sounds - progress.pending;
    return std::string(paused ? "The audio analysis is paused"
                              : "The audio analysis is still running") +
           " (" + std::to_string(described) + " of " + std::to_string(progress.sounds) +
           " sounds analysed)" +
           (paused ? "; resume it to find similar sounds." : "; try again when it has finished.");
}

/// Returns once every sound in scope has its descriptors (or is known not to have any): the
/// analysis puts them first, and a run starts when none is under way. Otherwise, once the wait
/// is over, refuses with how far the analysis is, never answering a ranking of part of them.
void wait_until_described(SimilarSearch& search,
                          const std::optional<std::vector<std::int64_t>>& database_ids) {
    DescriptionProgress progress = description_progress(search.store, database_ids);
    if (progress.pending == 0) {
        return;
    }
    // Fixed once, before the loop, so steady progress doesn't push the deadline back.
    const auto until = std::chrono::steady_clock::now() + search.options.wait;
    bool started = false;
    // Without an analysis the activity stays Idle. No run can be started, and the check in the
    // loop refuses at once.
    auto activity = search.analysis ? search.analysis->put_first(database_ids)
                                    : DescriptorAnalysis::Activity::Idle;
    while (true) {
        if (activity == DescriptorAnalysis::Activity::Idle && search.analysis && !started) {
            // None under way (it was cancelled, or the sounds came while nothing ran): this
            // search starts one.
            search.analysis->request("similar-" + std::to_string(++search.runs_started));
            // One run per search at most: if it ends and sounds are still pending, the search is
            // refused instead of starting runs over and over.
            started = true;
            activity = DescriptorAnalysis::Activity::Working;
        }
        // Refuses when the analysis is paused, when it is idle after the run this search started,
        // or when time is up. Past this point the activity is Working, which can only come from an
        // existing analysis, so the pointer may be used below.
        if (activity != DescriptorAnalysis::Activity::Working ||
            std::chrono::steady_clock::now() >= until) {
            throw ApiError(
                http::status::service_unavailable, "ANALYSIS_RUNNING",
                analysis_state_text(progress, activity == DescriptorAnalysis::Activity::Paused));
        }
        activity = search.analysis->wait_for_progress(until);
        // Read again before the deadline is looked at, so an analysis that finishes during the
        // last wait still gets its answer.
        progress = description_progress(search.store, database_ids);
        if (progress.pending == 0) {
            return;
        }
    }
}

} // namespace

// Returns at most top records, closest first, each with a similarity_score. May block up to the
// configured wait, so call it from pool work and not from a request thread.
json similar_records(SimilarSearch& search, const SoundDescriptors& query,
                     const std::optional<std::vector<std::int64_t>>& database_ids, std::int64_t top,
                     std::int64_t exclude_id) {
    wait_until_described(search, database_ids);
    // The library's statistics come from every described sound; the candidates are those in
    // scope, every one of them described by now.
    const auto library = library_descriptors(search.store);
    // Pointers into library, which must not change while they are in use.
    std::vector<const SoundDescriptors*> all;
    all.reserve(library.size());
    for (const auto& entry : library) {
        all.push_back(&entry.values);
    }
    const auto stats = descriptor_statistics(all);
    // The query and the candidates are scaled by the same statistics, which makes their distances
    // comparable. As these don't depend on the scope, narrowing it leaves the score of a given
    // sound unchanged.
    const auto target = standardised(query, stats);
    std::vector<std::pair<double, std::int64_t>> ranked;
    for (const auto& entry : library) {
        const bool in_scope = !database_ids || std::find(database_ids->begin(), database_ids->end(),
                                                         entry.database_id) != database_ids->end();
        if (entry.asset_id == exclude_id || !in_scope) {
            continue;
        }
        // Distance comes first because pairs compare by their first member: (0.4, 9) ranks before
        // (0.7, 2).
        ranked.emplace_back(descriptor_distance(target, standardised(entry.values, stats)),
                            entry.asset_id);
    }
    // Ties go to the lower id, so equal sounds always come in the same order.
    const auto shown = std::min<std::size_t>(ranked.size(), static_cast<std::size_t>(top));
    // Only the part to be shown is sorted. shown never exceeds the number of candidates: with 3
    // candidates and top 100 it is 3, so the middle iterator stays in range.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown),
                      ranked.end());
    ranked.resize(shown);
    json records = json::array();
    search.store.with([&](Database& db) {
        auto select =
            db.prepare("SELECT " + asset_select_list() + " FROM sound_assets a WHERE a.id = ?1");
        for (const auto& [distance, id] : ranked) {
            // SQLite refuses to bind to a statement that has been stepped and not reset, so the
            // reset has to come before the bind.
            select.reset();
            select.bind(1, id);
            // A sound deleted since the descriptors were read has no row any more and is skipped,
            // so there may be fewer records than asked for.
            if (!select.step()) {
                continue;
            }
            json record = asset_record(select);
            // Rounded to one decimal: 87.46 becomes 874.6, then 875, then 87.5. The order was
            // settled earlier from the unrounded distances.
            record["similarity_score"] = std::round(similarity_score(distance) * 10.0) / 10.0;
            records.push_back(std::move(record));
        }
    });
    return records;
}

// Gives an empty pointer once the pool is gone, since the search holds it only weakly.
std::shared_ptr<WorkPool> similar_work_pool(const SimilarSearch& search) {
    return search.work.lock();
}

// Returns the search so that other route families can rank against the same library and share its
// pool.
std::shared_ptr<SimilarSearch> register_similar_routes(RouteContext& context,
                                                       std::shared_ptr<DescriptorAnalysis> analysis,
                                                       SimilarSearchOptions options) {
    // The search gets only a weak reference to this pool.
    auto pool = std::make_shared<WorkPool>(options.threads, options.waiting);
    auto search = std::make_shared<SimilarSearch>(context.store, library_folders_of(context),
                                                  std::move(analysis), options, pool);
    context.before_stop.push_back([analysis = search->analysis, pool] {
        if (analysis) {
            analysis->release_waiters();
        }
        pool->shut_down();
    });
    // The request is checked while the work is being made, so a bad top or an empty scope is
    // refused without running a search.
    context.router.add_deferred(http::verb::get, "/sound-library/assets/{id}/similar", pool,
                                [search](const Request& request) -> Work {
                                    // Read on the request thread: the request is gone later.
                                    return [search, ask = read_similar_ask(request)] {
                                        return similar_to_asset(*search, ask);
                                    };
                                });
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
