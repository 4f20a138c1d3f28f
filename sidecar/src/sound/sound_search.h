#pragma once
// Runs a sound search on the index: text through the FTS5 word table with prefix matching, and
// through the trigram table of names for words found inside a name ("jump" in "bigjump"); then
// the scope, folder and column filters, the order and one page. Most text searches are cut from
// sorted id lists of the hits (whole-word hits ranked in groups by where their words were found);
// those that order or filter by the score, shuffle, or look in a playlist rank every hit by bm25.

#include "sound/ranking_cache.h"
#include "sound/search_request.h"
#include "sound/text_index_lists.h"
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

/// A search text as the index matches it. Its words are letters and digits (any other character
/// separates words); each is found as the start of a word, and a word of 3 or more characters
/// also anywhere inside a sound's name. Sounds whose words all match as words rank before those
/// that match only with parts of names.
struct TextMatch {
    /// The FTS5 expression for the word index; empty when the text has no word.
    std::string words;
    /// Every word of the text, lower case as typed.
    std::vector<std::string> terms;
    /// All words required, or any one of them.
    bool any_word = false;

    bool empty() const { return words.empty(); }
    /// Names the match in cache keys.
    std::string key() const { return words; }
};

/// Words shorter than this are matched only as word starts (the name index holds trigrams).
inline constexpr std::size_t kMinPartLength = 3;

TextMatch text_match(std::string_view text, bool any_word);

struct SearchPage {
    nlohmann::json records = nlohmann::json::array();
    std::int64_t total = 0;
};

/// Where a text search may keep its full ranking: the cache and the index's generation now.
struct SearchCache {
    RankingCache* rankings = nullptr;
    /// The id lists of words and name parts that searches read.
    IdListCache* lists = nullptr;
    std::uint64_t generation = 0;
};

/// One page of the search. `match` empty = no text condition; `score_field` names the record
/// key that carries the 0–100 relevance score ("search_score", "smart_search_score"): whole-word
/// hits score from 50 up, hits inside names below 50.
SearchPage search_sounds(Database& db, const SearchRequest& request, const SearchTarget& target,
                         const TextMatch& match, std::string_view score_field,
                         const SearchCache& cache = {});

/// Every sound the search finds, in its order, ids only (the request's page is ignored).
std::vector<std::int64_t> search_ids(Database& db, const SearchRequest& request,
                                     const SearchTarget& target, const TextMatch& match,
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
