#pragma once
// The sounds a search text finds, as sorted id lists taken straight from the text indexes (under
// filters, a narrow index of the sound table is read for each hit, not its row), and set
// operations over such lists. A page of a text search is cut from these lists, so its cost
// follows the number of matches, not their relevance arithmetic.

#include "sound/sound_search.h"
#include "sound/sql_clause.h"
#include "sound/text_index_lists.h"
#include "store/database.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quillarby::sidecar {

/// The characters of a UTF-8 word.
std::size_t character_count(std::string_view word);

// IdList: ascending, without repeats.

IdList id_union(const IdList& a, const IdList& b);
IdList id_intersection(const IdList& a, const IdList& b);
std::int64_t id_intersection_size(const IdList& a, const IdList& b);
IdList id_difference(const IdList& a, const IdList& b);
bool id_contains(const IdList& list, std::int64_t id);

/// Those of `ids` (ascending) that the expression matches, one look-up in the index each.
IdList text_index_ids_among(Database& db, std::string_view table, std::string_view expression,
                            const IdList& ids);

/// The whole-word hits in groups, best first: by where the words were found (every word, or
/// with `any_word` every word found, in the name; in the name, description or tags; anywhere
/// else), and with `any_word` sounds that hold more of the words before those that hold fewer.
struct GroupedHits {
    /// 3 per word of the text; group 3 × (words not found) + place.
    std::vector<IdList> groups;
    /// All of them.
    IdList all;
    /// False when the pass stopped early: the lists hold only the hits up to the last one read.
    bool complete = true;
};
/// With `enough`, the pass stops as soon as the first group holds that many hits: they are the
/// first of the order, whatever follows.
GroupedHits grouped_word_hits(Database& db, const TextMatch& match, const SqlClause& where,
                              std::size_t enough = std::numeric_limits<std::size_t>::max());

/// Every whole-word hit, as the word index finds `match.words`.
const IdList& whole_word_hits(TextIndexLists& lists, const TextMatch& match);

/// The sounds that match only with parts of names: every word (any word) found as a word
/// start or inside the name, less `whole_words` (the whole-word hits). Empty when no word is
/// long enough to be looked for inside names.
IdList name_part_hits(TextIndexLists& lists, const TextMatch& match, const IdList& whole_words);

/// The same before the whole-word hits are taken out (some of them may be among these).
const IdList& name_part_candidates(TextIndexLists& lists, const TextMatch& match);

/// The ids as a JSON array (for json_each).
std::string json_ids(const IdList& ids);

/// Those of `ids` that meet `where`; all of them when it is empty.
IdList ids_meeting(Database& db, const IdList& ids, const SqlClause& where);

} // namespace quillarby::sidecar
