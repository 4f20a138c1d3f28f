#include "sound/text_hits.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>
#include <utility>

namespace quillarby::sidecar {

std::size_t character_count(std::string_view word) {
    return static_cast<std::size_t>(std::count_if(word.begin(), word.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

namespace {

std::string word_start(const std::string& term) {
    return "\"" + term + "\"*";
}

/// The first (`from_end` false) or last `count` characters of a UTF-8 word.
std::string characters_at_end(const std::string& word, std::size_t count, bool from_end) {
    const std::size_t total = character_count(word);
    if (total <= count) {
        return word;
    }
    std::size_t skip = from_end ? total - count : 0;
    std::size_t begin = 0;
    while (skip > 0) {
        ++begin;
        if (begin >= word.size() || (static_cast<unsigned char>(word[begin]) & 0xC0) != 0x80) {
            --skip;
        }
    }
    if (from_end) {
        return word.substr(begin);
    }
    std::size_t end = 0;
    for (std::size_t kept = 0; kept < count && end < word.size();) {
        ++end;
        if (end >= word.size() || (static_cast<unsigned char>(word[end]) & 0xC0) != 0x80) {
            ++kept;
        }
    }
    return word.substr(0, end);
}

/// Names that hold both ends of a term but are no whole-word hit of it, checked one by one
/// (each look-up costs about a millisecond: it seeks in every trigram list of the term).
constexpr std::size_t kMaxNameChecks = 16;

constexpr std::string_view kWordIndex = "sound_assets_fts";
constexpr std::string_view kNameParts = "sound_name_parts";

/// The whole-word hits of one term: the sounds with a word starting with it, in any column.
const IdList& word_start_hits(TextIndexLists& lists, const std::string& term) {
    return lists.ids(kWordIndex, word_start(term));
}

/// The sounds whose name holds the term, less its whole-word hits: every search adds the
/// term's whole-word hits to these or takes them out, so the rest would change nothing. (The
/// name index holds each name after a space, "_" and "-" counting as spaces.)
/// The trigram phrase of a longer term weighs every position of its trigrams; the names that
/// hold its first and last three characters anywhere (no positions) are read first, and when
/// few of them are left after the whole-word hits, each is checked for the phrase itself.
const IdList& inside_names(TextIndexLists& lists, const std::string& term) {
    return lists.derived("inside names\n" + term, [&] {
        const IdList& whole_words = word_start_hits(lists, term);
        const std::string phrase = "\"" + term + "\"";
        const std::string head = characters_at_end(term, 3, false);
        const std::string tail = characters_at_end(term, 3, true);
        // Four characters: the two ends hold nearly every trigram of the phrase, so the phrase
        // itself costs no more.
        if (character_count(term) > 4) {
            const IdList maybe = id_difference(
                lists.ids(kNameParts, "\"" + head + "\" \"" + tail + "\""), whole_words);
            if (maybe.size() <= kMaxNameChecks) {
                return text_index_ids_among(lists.db(), kNameParts, phrase, maybe);
            }
        }
        return id_difference(lists.ids(kNameParts, phrase), whole_words);
    });
}

// Columns of the word index: name, folder, description, tags, other texts.
constexpr unsigned kNameColumn = 1u << 0;
constexpr unsigned kTextColumns = (1u << 0) | (1u << 2) | (1u << 3);

/// The text index function quillarby_hit_group(sound_assets_fts, any_word): the group of a
/// whole-word hit, best first. By where the words were found: 0 when every word (with any_word:
/// any word found) is in the name, 1 in the name, description or tags, 2 anywhere else; with
/// any_word, sounds that hold more of the words come first: 3 × the words not found is added.
void hit_group(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int argc,
               sqlite3_value** argv) {
    const bool any_word = argc > 0 && sqlite3_value_int(argv[0]) != 0;
    bool all_name = true;
    bool all_texts = true;
    bool any_name = false;
    bool any_texts = false;
    int missing = 0;
    for (int phrase = 0; phrase < api->xPhraseCount(fts); ++phrase) {
        Fts5PhraseIter iter;
        int column = -1;
        const int rc = api->xPhraseFirstColumn(fts, phrase, &iter, &column);
        if (rc != SQLITE_OK) {
            sqlite3_result_error_code(result, rc);
            return;
        }
        unsigned columns = 0;
        for (; column >= 0; api->xPhraseNextColumn(fts, &iter, &column)) {
            columns |= 1u << column;
        }
        if (columns == 0) {
            ++missing;
            continue;
        }
        all_name = all_name && (columns & kNameColumn) != 0;
        all_texts = all_texts && (columns & kTextColumns) != 0;
        any_name = any_name || (columns & kNameColumn) != 0;
        any_texts = any_texts || (columns & kTextColumns) != 0;
    }
    const bool in_name = any_word ? any_name : all_name;
    const bool in_texts = any_word ? any_texts : all_texts;
    sqlite3_result_int(result, 3 * missing + (in_name ? 0 : in_texts ? 1 : 2));
}

void register_hit_group(Database& db) {
    // The text index hands out its interface only through a pointer parameter.
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.handle(), "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    if (api == nullptr || api->iVersion < 2 ||
        api->xCreateFunction(api, "quillarby_hit_group", nullptr, &hit_group, nullptr) !=
            SQLITE_OK) {
        throw SqliteError(SQLITE_ERROR, "the text index offers no function interface");
    }
}

bool long_enough(const std::string& term) {
    return character_count(term) >= kMinPartLength;
}

} // namespace

std::string json_ids(const IdList& ids) {
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(ids[i]);
    }
    return text + "]";
}

IdList id_union(const IdList& a, const IdList& b) {
    IdList out;
    out.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

IdList id_intersection(const IdList& a, const IdList& b) {
    IdList out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

std::int64_t id_intersection_size(const IdList& a, const IdList& b) {
    std::int64_t size = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++size;
            ++i;
            ++j;
        }
    }
    return size;
}

IdList id_difference(const IdList& a, const IdList& b) {
    IdList out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

bool id_contains(const IdList& list, std::int64_t id) {
    return std::binary_search(list.begin(), list.end(), id);
}

namespace {

/// The FROM and WHERE of the whole-word hits under `where`, its text bound as the next value.
std::string word_hits_from(const SqlClause& where) {
    std::string sql = " FROM sound_assets_fts";
    if (!where.sql.empty()) {
        // The text index drives; each hit is looked up in the narrow index of the columns that
        // filters mostly ask for (a condition on another column reads the row as well).
        sql += " CROSS JOIN sound_assets a INDEXED BY sound_assets_search_facts"
               " ON a.id = sound_assets_fts.rowid";
    }
    sql += " WHERE sound_assets_fts MATCH ?";
    if (!where.sql.empty()) {
        sql += " AND (" + where.sql + ")";
    }
    return sql;
}

} // namespace

GroupedHits grouped_word_hits(Database& db, const TextMatch& match, const SqlClause& where,
                              std::size_t enough) {
    auto select = prepare_registering(
        db,
        "SELECT sound_assets_fts.rowid, quillarby_hit_group(sound_assets_fts, ?)" +
            word_hits_from(where),
        register_hit_group);
    select.bind(1, match.any_word ? 1 : 0).bind(2, std::string_view(match.words));
    bind_values(select, where.values, 3);
    GroupedHits hits;
    hits.groups.resize(3 * std::max<std::size_t>(1, match.terms.size()));
    const auto last = static_cast<std::int64_t>(hits.groups.size()) - 1;
    while (select.step()) {
        const std::int64_t id = select.column_int64(0);
        const auto group = std::clamp<std::int64_t>(select.column_int64(1), 0, last);
        hits.groups[static_cast<std::size_t>(group)].push_back(id);
        hits.all.push_back(id);
        if (hits.groups.front().size() >= enough) {
            // Every later hit ranks after these: the first group is ordered by id.
            hits.complete = false;
            break;
        }
    }
    // The text index hands its hits out by id; sorting is only a safeguard.
    if (!std::is_sorted(hits.all.begin(), hits.all.end())) {
        std::sort(hits.all.begin(), hits.all.end());
    }
    for (auto& group : hits.groups) {
        if (!std::is_sorted(group.begin(), group.end())) {
            std::sort(group.begin(), group.end());
        }
    }
    return hits;
}

IdList text_index_ids_among(Database& db, std::string_view table, std::string_view expression,
                            const IdList& ids) {
    IdList found;
    if (ids.empty()) {
        return found;
    }
    const std::string name(table);
    auto probe = db.prepare("SELECT 1 FROM " + name + " WHERE " + name + " MATCH ? AND rowid = ?");
    for (const auto id : ids) {
        probe.reset();
        probe.bind(1, expression).bind(2, id);
        if (probe.step()) {
            found.push_back(id);
        }
    }
    return found;
}

const IdList& whole_word_hits(TextIndexLists& lists, const TextMatch& match) {
    static const IdList none;
    if (match.terms.empty()) {
        return none;
    }
    if (match.terms.size() == 1) {
        return word_start_hits(lists, match.terms.front());
    }
    return lists.derived("whole words\n" + match.key(), [&] {
        // Every word (any word) as a word start: the words' own lists, met or joined.
        IdList found = word_start_hits(lists, match.terms.front());
        for (std::size_t i = 1; i < match.terms.size(); ++i) {
            const IdList& next = word_start_hits(lists, match.terms[i]);
            found = match.any_word ? id_union(found, next) : id_intersection(found, next);
        }
        return found;
    });
}

IdList name_part_hits(TextIndexLists& lists, const TextMatch& match, const IdList& whole_words) {
    return id_difference(name_part_candidates(lists, match), whole_words);
}

const IdList& name_part_candidates(TextIndexLists& lists, const TextMatch& match) {
    return lists.derived("name part candidates\n" + match.key(), [&]() -> IdList {
        if (std::none_of(match.terms.begin(), match.terms.end(), long_enough)) {
            return {};
        }
        IdList found;
        if (match.any_word) {
            // Any word inside a name: the union of the long words' name hits.
            for (const auto& term : match.terms) {
                if (long_enough(term)) {
                    found = id_union(found, inside_names(lists, term));
                }
            }
            return found;
        }
        if (match.terms.size() == 1) {
            // One word: its word-start hits are the whole-word hits themselves.
            return inside_names(lists, match.terms.front());
        }
        // Every word, each as a word start or inside the name; a hit of this kind has at least
        // one word inside a name, so without any such sound there is none.
        const bool any_inside =
            std::any_of(match.terms.begin(), match.terms.end(), [&](const std::string& term) {
                return long_enough(term) && !inside_names(lists, term).empty();
            });
        if (!any_inside) {
            return {};
        }
        bool first = true;
        for (const auto& term : match.terms) {
            IdList either = long_enough(term)
                                ? id_union(word_start_hits(lists, term), inside_names(lists, term))
                                : word_start_hits(lists, term);
            found = first ? std::move(either) : id_intersection(found, either);
            first = false;
            if (found.empty()) {
                break;
            }
        }
        return found;
    });
}

IdList ids_meeting(Database& db, const IdList& ids, const SqlClause& where) {
    if (where.sql.empty() || ids.empty()) {
        return ids;
    }
    const std::string listed = json_ids(ids);
    return collect_ids(
        db,
        "SELECT count(quillarby_collect_id(?1, a.id)) FROM json_each(?2) j CROSS JOIN"
        " sound_assets a INDEXED BY sound_assets_search_facts ON a.id = j.value WHERE " +
            where.sql,
        [&](Statement& statement) {
            statement.bind(2, std::string_view(listed));
            bind_values(statement, where.values, 3);
        });
}

} // namespace quillarby::sidecar
