#pragma once
// Runs a sound search on the index: text through the FTS5 table with bm25 ranking and prefix
// matching, then the scope, folder and column filters, the order and one page.

#include "sound/ranking_cache.h"
#include "sound/search_request.h"
#include "store/database.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillarby::sidecar {

/// The databases a search looks in, after the request's scope met the databases in service.
struct SearchTarget {
    std::vector<std::int64_t> database_ids;
    /// The ids are every database the index holds, so no condition on them is needed.
    bool every_database = false;
};

/// The FTS5 expression for the words of `text` (letters and digits; any other character
/// separates words), each matched as a word prefix; all words required, or any one of them.
/// Empty when the text has no word.
std::string match_expression(std::string_view text, bool any_word);

struct SearchPage {
    nlohmann::json records = nlohmann::json::array();
    std::int64_t total = 0;
};

/// Where a text search may keep its full ranking: the cache and the index's generation now.
struct SearchCache {
    RankingCache* rankings = nullptr;
    std::uint64_t generation = 0;
};

/// One page of the search. `match` empty = no text condition; `score_field` names the record
/// key that carries the 0–100 relevance score ("search_score", "smart_search_score").
SearchPage search_sounds(Database& db, const SearchRequest& request, const SearchTarget& target,
                         const std::string& match, std::string_view score_field,
                         const SearchCache& cache = {});

/// Every sound the search finds, in its order, ids only (the request's page is ignored).
std::vector<std::int64_t> search_ids(Database& db, const SearchRequest& request,
                                     const SearchTarget& target, const std::string& match,
                                     const SearchCache& cache = {});

struct FacetValue {
    std::string value;
    std::int64_t count = 0;
};

/// The most frequent non-empty values of `column` among the sounds in scope.
std::vector<FacetValue> facet_values(Database& db, const SoundColumn& column,
                                     const SearchScope& scope, const SearchTarget& target,
                                     int limit);

} // namespace quillarby::sidecar
