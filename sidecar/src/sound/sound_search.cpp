#include "sound/sound_search.h"

#include "sound/asset_record.h"
#include "sound/text_hits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace quillarby::sidecar {

namespace {

/// Weights of the text index's columns: name, folder, description, tags, other texts.
constexpr std::string_view kRelevance = "bm25(sound_assets_fts, 10.0, 2.0, 4.0, 4.0, 1.0)";
constexpr std::int64_t kShuffleModulus = 2147483647;

/// The relevance score (0–100) of a hit, from its strength (0–1) in the ranking.
std::string score_sql() {
    return "(100.0 * h.strength)";
}

bool is_word_byte(unsigned char c) {
    return std::isalnum(c) != 0 || c >= 0x80;
}

SqlClause where_clause(const SearchScope& scope, const SearchTarget& target, bool has_match) {
    SqlClause where;
    if (!target.every_database) {
        SqlClause ids;
        ids.sql = "a.database_id IN (";
        for (std::size_t i = 0; i < target.database_ids.size(); ++i) {
            ids.sql += i == 0 ? "?" : ", ?";
            ids.values.emplace_back(target.database_ids[i]);
        }
        ids.sql += ")";
        where.and_also(ids);
    }
    if (scope.playlist_id) {
        where.and_also({"a.id IN (SELECT asset_id FROM asset_playlist_audio WHERE playlist_id = ?)",
                        {*scope.playlist_id}});
    }
    if (scope.folder_prefix) {
        // A range on the path, so the path index serves it: every text that begins with the
        // prefix sorts before the prefix followed by a byte no UTF-8 text holds.
        where.and_also(
            {"a.path >= ? AND a.path < ?", {*scope.folder_prefix, *scope.folder_prefix + "\xFF"}});
    }
    const std::string score = has_match ? score_sql() : std::string();
    for (const auto& filter : scope.filters) {
        where.and_also(filter_clause(filter, score));
    }
    return where;
}

/// The ORDER BY of a search. `id` and `key` name the sound's id and the sort column's value
/// where the order is applied ("a.id" and the column itself on the table).
std::string order_clause(const SearchRequest& request, bool has_match, SqlClause& values,
                         const std::string& id, const std::string& key) {
    const std::string direction = request.descending ? " DESC" : " ASC";
    if (request.sort_by == "score") {
        if (!has_match) {
            return id;
        }
        return "strength" + direction + ", " + id;
    }
    if (request.sort_by) {
        const SoundColumn* column = find_sound_column(*request.sort_by);
        const bool text = column->kind != ColumnKind::Number;
        // Ties go by id in the same direction, so one index on (column, id) serves both.
        return key + (text ? " COLLATE NOCASE" : "") + direction + ", " + id + direction;
    }
    if (request.shuffle_seed) {
        // A seeded permutation (two rounds of the minimal standard generator over id + seed).
        std::int64_t seed = *request.shuffle_seed % kShuffleModulus;
        if (seed < 0) {
            seed += kShuffleModulus;
        }
        values.values.emplace_back(seed);
        return "((((" + id + " + ?) % 2147483647) * 48271 % 2147483647) * 48271) % 2147483647, " +
               id;
    }
    return has_match ? "strength DESC, " + id : "a.name COLLATE NOCASE, " + id;
}

std::string sort_key_sql(const SearchRequest& request) {
    if (request.sort_by && *request.sort_by != "score") {
        return std::string(find_sound_column(*request.sort_by)->sql);
    }
    return "NULL";
}

double score_of(double strength) {
    return std::round(1000.0 * std::clamp(strength, 0.0, 1.0)) / 10.0;
}

} // namespace

TextMatch text_match(std::string_view text, bool any_word) {
    TextMatch match;
    match.any_word = any_word;
    std::string word;
    const auto finish = [&] {
        if (word.empty()) {
            return;
        }
        match.words +=
            (match.words.empty() ? "" : (any_word ? " OR " : " ")) + ("\"" + word + "\"*");
        match.terms.push_back(std::move(word));
        word.clear();
    };
    for (const char c : text) {
        if (is_word_byte(static_cast<unsigned char>(c))) {
            word += c;
        } else {
            finish();
        }
    }
    finish();
    return match;
}

namespace {

struct RankedId {
    std::int64_t id = 0;
    std::optional<double> strength;
};

/// The sounds that match only with parts of names: every word (any word, with `any_word`) found
/// as a word start or inside the name, less the whole-word hits of the CTE `words`. Each part is
/// one lookup in a text index. Empty when no word is long enough to be looked for in names.
SqlClause part_hits(const TextMatch& match) {
    const auto word_start = [](const std::string& term) {
        return SqlClause{"SELECT rowid AS id FROM sound_assets_fts WHERE sound_assets_fts MATCH ?",
                         {"\"" + term + "\"*"}};
    };
    const auto in_name = [](const std::string& term) {
        return SqlClause{"SELECT rowid AS id FROM sound_name_parts WHERE sound_name_parts MATCH ?",
                         {"\"" + term + "\""}};
    };
    SqlClause hits;
    bool any_part = false;
    const auto append = [&](const std::string& op, const SqlClause& piece) {
        hits.sql += (hits.sql.empty() ? "" : " " + op + " ") + piece.sql;
        hits.values.insert(hits.values.end(), piece.values.begin(), piece.values.end());
    };
    for (const auto& term : match.terms) {
        const bool long_enough = character_count(term) >= kMinPartLength;
        any_part = any_part || long_enough;
        if (match.any_word) {
            if (long_enough) {
                append("UNION", in_name(term));
            }
            continue;
        }
        SqlClause either = word_start(term);
        if (long_enough) {
            const SqlClause part = in_name(term);
            either.sql = "SELECT id FROM (" + either.sql + " UNION " + part.sql + ")";
            either.values.insert(either.values.end(), part.values.begin(), part.values.end());
        } else {
            either.sql = "SELECT id FROM (" + either.sql + ")";
        }
        append("INTERSECT", either);
    }
    if (!any_part) {
        return {};
    }
    hits.sql += " EXCEPT SELECT id FROM words";
    return hits;
}

/// How many characters of the text's long words a name-part hit holds, for its strength.
std::int64_t part_characters(const TextMatch& match) {
    std::int64_t characters = 0;
    for (const auto& term : match.terms) {
        const auto count = character_count(term);
        if (count >= kMinPartLength) {
            characters += static_cast<std::int64_t>(count);
        }
    }
    return characters;
}

/// Every match of a text search in order, ids and strength only (the sort carries two or three
/// values per sound, not whole rows). Whole-word hits come from the word index with their bm25
/// relevance, taken in a materialised step of its own (bm25 works only in the text index's
/// scan), and their strength lies in [0.5, 1). Hits inside names come after them, with a
/// strength in [0, 0.5) that grows with the share of the name the words cover. CROSS JOIN keeps
/// the hits as the outer loop: driven from a column index, the text query would run once per
/// sound.
std::shared_ptr<const Ranking> rank_matches(Database& db, const SearchRequest& request,
                                            const TextMatch& match, const SqlClause& where) {
    const bool join = !where.sql.empty() || request.sort_by.has_value();
    SqlClause order_values;
    const std::string order = order_clause(request, true, order_values, "id", "sort_key");
    const SqlClause parts = part_hits(match);
    std::string sql = "WITH words AS MATERIALIZED (SELECT rowid AS id, " + std::string(kRelevance) +
                      " AS relevance FROM sound_assets_fts WHERE sound_assets_fts MATCH ?),"
                      " hits AS MATERIALIZED (SELECT id, 0.5 + 0.5 * -relevance /"
                      " (1.0 - relevance) AS strength FROM words";
    if (!parts.sql.empty()) {
        sql += " UNION ALL SELECT p.id, 0.5 * min(0.999, ? * 1.0 / max(1, length(n.name)))"
               " FROM (" +
               parts.sql + ") p CROSS JOIN sound_assets n ON n.id = p.id";
    }
    sql += "), matches AS MATERIALIZED (SELECT h.id AS id, h.strength AS strength, " +
           (join ? sort_key_sql(request) : std::string("NULL")) + " AS sort_key FROM hits h" +
           (join ? " CROSS JOIN sound_assets a ON a.id = h.id" : "") +
           (where.sql.empty() ? "" : " WHERE " + where.sql) +
           ") SELECT id, strength FROM matches ORDER BY " + order;
    auto select = db.prepare(sql);
    int next = 1;
    select.bind(next++, std::string_view(match.words));
    if (!parts.sql.empty()) {
        select.bind(next++, part_characters(match));
        next = bind_values(select, parts.values, next);
    }
    next = bind_values(select, where.values, next);
    bind_values(select, order_values.values, next);
    auto ranking = std::make_shared<Ranking>();
    while (select.step()) {
        ranking->ids.push_back(select.column_int64(0));
        ranking->strength.push_back(select.column_double(1));
    }
    return ranking;
}

// Whole-word hits rank in groups (see GroupedHits) and keep the order of the index (their ids)
// within a group, so that a page is cut from id lists without reading rows. Their strength
// falls with the group, from 0.95 for the first, and stays above 0.5.
double group_strength(std::size_t group, std::size_t groups) {
    return 0.95 - 0.45 * static_cast<double>(group) / static_cast<double>(groups);
}

/// Sort columns that an index of (column, id) keeps in order.
bool has_order_index(std::string_view column) {
    return column == "name" || column == "duration" || column == "sampleRate" ||
           column == "channels";
}

/// The text searches that the id lists serve: not a playlist (it changes without the index
/// changing), no shuffle, no order or filter on the score (they need every hit's score).
bool served_by_id_lists(const SearchRequest& request) {
    if (request.scope.playlist_id || request.shuffle_seed || request.sort_by == "score") {
        return false;
    }
    return std::none_of(request.scope.filters.begin(), request.scope.filters.end(),
                        [](const ColumnFilter& filter) { return filter.column == nullptr; });
}

/// The hits of a text search under the request's conditions, with what their scores need.
struct TextHitGroups {
    GroupedHits words;
    IdList parts;

    double word_strength(std::int64_t id) const {
        for (std::size_t group = 0; group < words.groups.size(); ++group) {
            if (id_contains(words.groups[group], id)) {
                return group_strength(group, words.groups.size());
            }
        }
        return 0.5;
    }
};

/// How many sounds the index holds.
std::int64_t sound_count(Database& db) {
    auto select = db.prepare("SELECT ifnull(sum(sounds), 0) FROM sound_database_counts");
    select.step();
    return select.column_int64(0);
}

/// The request's conditions applied to lists of hits: through the set of every sound that meets
/// them, read once by a walk of the narrow index and then kept like the word lists, or, while
/// the hits are few against the whole index, by looking each hit up.
class HitFilter {
public:
    HitFilter(TextIndexLists& lists, const SqlClause& where)
        : lists_(lists), where_(where), key_("sounds meeting\n" + where.key()) {}

    /// Those of `hits` (ascending) that meet the conditions.
    IdList kept(const IdList& hits) {
        if (where_.sql.empty()) {
            return hits;
        }
        if (const IdList* meeting = set_for(hits.size())) {
            return id_intersection(hits, *meeting);
        }
        return ids_meeting(lists_.db(), hits, where_);
    }

    /// How many of `hits` (ascending) meet the conditions.
    std::int64_t count(const IdList& hits) {
        if (where_.sql.empty()) {
            return static_cast<std::int64_t>(hits.size());
        }
        if (const IdList* meeting = set_for(hits.size())) {
            return id_intersection_size(hits, *meeting);
        }
        return static_cast<std::int64_t>(ids_meeting(lists_.db(), hits, where_).size());
    }

private:
    /// The set, when it is kept already or when looking `hits` sounds up would cost more than
    /// reading it (a look-up costs some sixteen entries of a walk).
    const IdList* set_for(std::size_t hits) {
        if (set_ == nullptr) {
            set_ = lists_.kept(key_);
            if (set_ == nullptr && 16 * static_cast<std::int64_t>(hits) >= sounds()) {
                set_ = &lists_.derived(key_, [&] {
                    return collect_ids(
                        lists_.db(),
                        "SELECT count(quillarby_collect_id(?1, a.id)) FROM sound_assets a"
                        " INDEXED BY sound_assets_search_facts WHERE " +
                            where_.sql,
                        [&](Statement& statement) { bind_values(statement, where_.values, 2); });
                });
            }
        }
        return set_;
    }

    std::int64_t sounds() {
        if (!sounds_) {
            sounds_ = sound_count(lists_.db());
        }
        return *sounds_;
    }

    TextIndexLists& lists_;
    const SqlClause& where_;
    const std::string key_;
    const IdList* set_ = nullptr;
    std::optional<std::int64_t> sounds_;
};

TextHitGroups text_hit_groups(TextIndexLists& lists, const TextMatch& match,
                              const SqlClause& where) {
    TextHitGroups hits;
    hits.words = grouped_word_hits(lists.db(), match, where);
    HitFilter filter(lists, where);
    hits.parts = filter.kept(name_part_hits(lists, match, hits.words.all));
    return hits;
}

/// The strength of each hit inside names, from the share of the name its words cover.
std::unordered_map<std::int64_t, double> part_strengths(Database& db, const TextMatch& match,
                                                        const IdList& ids) {
    std::unordered_map<std::int64_t, double> strengths;
    if (ids.empty()) {
        return strengths;
    }
    // Each id comes back with the length of its name in its low bits, all in one step.
    constexpr int kLengthBits = 20;
    constexpr std::int64_t kLengthMask = (std::int64_t{1} << kLengthBits) - 1;
    const std::string listed = json_ids(ids);
    const IdList lengths = collect_ids(
        db,
        "SELECT count(quillarby_collect_id(?1, (a.id << " + std::to_string(kLengthBits) +
            ") | min(length(a.name), " + std::to_string(kLengthMask) +
            "))) FROM json_each(?2) j CROSS JOIN sound_assets a ON a.id = j.value",
        [&](Statement& statement) { statement.bind(2, std::string_view(listed)); });
    const auto characters = static_cast<double>(part_characters(match));
    strengths.reserve(lengths.size());
    for (const auto packed : lengths) {
        const auto length = static_cast<double>(std::max<std::int64_t>(1, packed & kLengthMask));
        strengths[packed >> kLengthBits] = 0.5 * std::min(0.999, characters / length);
    }
    return strengths;
}

/// The ranking by relevance, from the id lists: the groups of whole-word hits, then the hits
/// inside names by their strength. When the first group alone holds `enough` hits, only those
/// are kept (the first pages), with the total counted apart; the pass over the rest is saved.
std::shared_ptr<const Ranking> rank_by_groups(TextIndexLists& lists, const TextMatch& match,
                                              const SqlClause& where, std::size_t enough) {
    Database& db = lists.db();
    TextHitGroups groups;
    HitFilter filter(lists, where);
    groups.words = grouped_word_hits(db, match, where, enough);
    const IdList& candidates = name_part_candidates(lists, match);
    auto ranking = std::make_shared<Ranking>();
    if (!groups.words.complete) {
        // The total: the whole-word hits counted, and the hits inside names that are none of
        // them.
        const IdList& all_words = whole_word_hits(lists, match);
        const std::int64_t words = filter.count(all_words);
        const IdList parts = filter.kept(id_difference(candidates, all_words));
        ranking->ids = std::move(groups.words.groups.front());
        ranking->strength.assign(ranking->ids.size(),
                                 group_strength(0, groups.words.groups.size()));
        ranking->partial_total = words + static_cast<std::int64_t>(parts.size());
        return ranking;
    }
    groups.parts = filter.kept(id_difference(candidates, groups.words.all));
    ranking->ids.reserve(groups.words.all.size() + groups.parts.size());
    ranking->strength.reserve(groups.words.all.size() + groups.parts.size());
    const auto append = [&](const IdList& ids, double strength) {
        ranking->ids.insert(ranking->ids.end(), ids.begin(), ids.end());
        ranking->strength.insert(ranking->strength.end(), ids.size(), strength);
    };
    for (std::size_t group = 0; group < groups.words.groups.size(); ++group) {
        append(groups.words.groups[group], group_strength(group, groups.words.groups.size()));
    }
    if (ranking->ids.size() >= enough && !groups.parts.empty()) {
        // The first pages hold whole-word hits only: the hits inside names are counted here
        // and ranked when a page reaches them.
        ranking->partial_total =
            static_cast<std::int64_t>(ranking->ids.size() + groups.parts.size());
        return ranking;
    }

    const auto strengths = part_strengths(db, match, groups.parts);
    std::vector<std::pair<double, std::int64_t>> parts;
    parts.reserve(groups.parts.size());
    for (const auto id : groups.parts) {
        const auto it = strengths.find(id);
        parts.emplace_back(it == strengths.end() ? 0.0 : it->second, id);
    }
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto& [strength, id] : parts) {
        ranking->ids.push_back(id);
        ranking->strength.push_back(strength);
    }
    return ranking;
}

/// One page of the hits `ids` (ascending) in the order of a sort column. Many hits: the
/// column's index is walked in order and each sound kept when it is a hit, which stops after
/// the page; few hits: the hits are looked up and sorted.
std::vector<std::int64_t> page_in_column_order(Database& db, const SearchRequest& request,
                                               const IdList& ids) {
    std::vector<std::int64_t> page;
    const auto wanted = static_cast<std::int64_t>(request.offset) + request.page_size;
    if (ids.empty() || request.offset >= static_cast<std::int64_t>(ids.size())) {
        return page;
    }
    SqlClause unused;
    const std::string order = order_clause(request, false, unused, "a.id", sort_key_sql(request));
    // A walk reads about wanted × sounds / hits index entries; a look-up costs some twenty
    // entries' worth per hit.
    const double hits = static_cast<double>(ids.size());
    const bool walk =
        has_order_index(*request.sort_by) &&
        static_cast<double>(wanted) * static_cast<double>(sound_count(db)) < 20.0 * hits * hits;
    if (walk) {
        auto select = db.prepare("SELECT a.id FROM sound_assets a ORDER BY " + order);
        std::int64_t seen = 0;
        while (static_cast<std::int64_t>(page.size()) < request.page_size && select.step()) {
            const std::int64_t id = select.column_int64(0);
            if (id_contains(ids, id) && seen++ >= request.offset) {
                page.push_back(id);
            }
        }
        return page;
    }
    auto select = db.prepare("SELECT a.id FROM json_each(?) j CROSS JOIN sound_assets a"
                             " ON a.id = j.value ORDER BY " +
                             order + " LIMIT ? OFFSET ?");
    select.bind(1, std::string_view(json_ids(ids)))
        .bind(2, static_cast<std::int64_t>(request.page_size))
        .bind(3, request.offset);
    while (select.step()) {
        page.push_back(select.column_int64(0));
    }
    return page;
}

/// The total without text, from the maintained counts when the request asks for every sound
/// of its databases or for their unclassified ones; nothing when it must be counted.
std::optional<std::int64_t> maintained_total(Database& db, const SearchScope& scope,
                                             const SearchTarget& target) {
    if (scope.playlist_id || scope.folder_prefix || scope.filters.size() > 1) {
        return std::nullopt;
    }
    std::string counted = "sounds";
    if (scope.filters.size() == 1) {
        const ColumnFilter& filter = scope.filters.front();
        if (filter.column == nullptr || filter.column->id != "ucsCatid" ||
            filter.kind != ColumnFilter::Kind::Empty) {
            return std::nullopt;
        }
        counted = "unclassified";
    }
    std::string placeholders;
    for (std::size_t i = 0; i < target.database_ids.size(); ++i) {
        placeholders += i == 0 ? "?" : ", ?";
    }
    auto select =
        db.prepare("SELECT ifnull(sum(" + counted +
                   "), 0) FROM sound_database_counts WHERE database_id IN (" + placeholders + ")");
    for (std::size_t i = 0; i < target.database_ids.size(); ++i) {
        select.bind(static_cast<int>(i + 1), target.database_ids[i]);
    }
    select.step();
    return select.column_int64(0);
}

/// The sounds of one page, in the page's order, with the total: first the ids alone, then
/// their records.
std::vector<RankedId> page_ids(Database& db, const SearchRequest& request,
                               const SearchTarget& target, const TextMatch& match,
                               const SearchCache& cache, std::int64_t& total) {
    const bool has_match = !match.empty();
    const SqlClause where = where_clause(request.scope, target, has_match);
    const std::string condition = where.sql.empty() ? "" : " AND " + where.sql;
    SqlClause order_values;
    std::vector<RankedId> ids;

    if (has_match && served_by_id_lists(request) && request.sort_by) {
        TextIndexLists lists(db, cache.lists, cache.generation);
        const TextHitGroups groups = text_hit_groups(lists, match, where);
        const IdList hits = id_union(groups.words.all, groups.parts);
        total = static_cast<std::int64_t>(hits.size());
        const auto page = page_in_column_order(db, request, hits);
        IdList page_parts;
        for (const auto id : page) {
            if (id_contains(groups.parts, id)) {
                page_parts.push_back(id);
            }
        }
        std::sort(page_parts.begin(), page_parts.end());
        const auto strengths = part_strengths(db, match, page_parts);
        for (const auto id : page) {
            const auto part = strengths.find(id);
            ids.push_back({id, part != strengths.end()         ? part->second
                               : id_contains(groups.parts, id) ? 0.0
                                                               : groups.word_strength(id)});
        }
        return ids;
    }
    if (has_match) {
        const std::string key = request.identity + "|" + match.key();
        // A playlist changes without the index changing: its rankings are not kept.
        const bool cacheable = cache.rankings && !request.scope.playlist_id;
        std::shared_ptr<const Ranking> ranking =
            cacheable ? cache.rankings->find(key, cache.generation) : nullptr;
        const auto wanted =
            static_cast<std::size_t>(request.offset) + static_cast<std::size_t>(request.page_size);
        if (ranking && ranking->partial_total && ranking->ids.size() < wanted) {
            ranking = nullptr; // its start ends before this page
        }
        if (!ranking) {
            // The first pages are kept, so that scrolling on is cut from this ranking too.
            const std::size_t ahead = 4 * static_cast<std::size_t>(request.page_size);
            const std::size_t enough = wanted > std::numeric_limits<std::size_t>::max() - ahead
                                           ? std::numeric_limits<std::size_t>::max()
                                           : wanted + ahead;
            if (served_by_id_lists(request)) {
                TextIndexLists lists(db, cache.lists, cache.generation);
                ranking = rank_by_groups(lists, match, where, enough);
            } else {
                ranking = rank_matches(db, request, match, where);
            }
            if (cacheable) {
                cache.rankings->store(key, cache.generation, ranking);
            }
        }
        total = ranking->total();
        const auto end = std::min<std::int64_t>(static_cast<std::int64_t>(ranking->ids.size()),
                                                request.offset + request.page_size);
        for (std::int64_t i = request.offset; i < end; ++i) {
            ids.push_back({ranking->ids[static_cast<std::size_t>(i)],
                           ranking->strength[static_cast<std::size_t>(i)]});
        }
        return ids;
    }

    const std::string order =
        order_clause(request, false, order_values, "a.id", sort_key_sql(request));
    // Without text an index can often give the order, so counting apart is cheaper.
    if (const auto maintained = maintained_total(db, request.scope, target)) {
        total = *maintained;
    } else {
        auto count = db.prepare("SELECT count(*) FROM sound_assets a WHERE 1" + condition);
        bind_values(count, where.values);
        count.step();
        total = count.column_int64(0);
    }
    if (total == 0 || request.offset >= total) {
        return ids;
    }
    auto select = db.prepare("SELECT a.id FROM sound_assets a WHERE 1" + condition + " ORDER BY " +
                             order + " LIMIT ? OFFSET ?");
    int next = bind_values(select, where.values);
    next = bind_values(select, order_values.values, next);
    select.bind(next++, static_cast<std::int64_t>(request.page_size));
    select.bind(next++, request.offset);
    while (select.step()) {
        ids.push_back({select.column_int64(0), std::nullopt});
    }
    return ids;
}

} // namespace

SearchPage search_sounds(Database& db, const SearchRequest& request, const SearchTarget& target,
                         const TextMatch& match, std::string_view score_field,
                         const SearchCache& cache) {
    SearchPage page;
    if (target.database_ids.empty()) {
        return page;
    }
    const std::vector<RankedId> ids = page_ids(db, request, target, match, cache, page.total);
    if (ids.empty()) {
        return page;
    }
    std::string placeholders;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        placeholders += i == 0 ? "?" : ", ?";
    }
    auto select = db.prepare("SELECT " + asset_select_list() +
                             " FROM sound_assets a WHERE a.id IN (" + placeholders + ")");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        select.bind(static_cast<int>(i + 1), ids[i].id);
    }
    std::unordered_map<std::int64_t, nlohmann::json> records;
    while (select.step()) {
        nlohmann::json record = asset_record(select);
        records.emplace(record["id"].get<std::int64_t>(), std::move(record));
    }
    for (const auto& ranked : ids) {
        auto it = records.find(ranked.id);
        if (it == records.end()) {
            continue;
        }
        if (ranked.strength) {
            it->second[std::string(score_field)] = score_of(*ranked.strength);
        }
        page.records.push_back(std::move(it->second));
    }
    return page;
}

std::vector<std::int64_t> search_ids(Database& db, const SearchRequest& request,
                                     const SearchTarget& target, const TextMatch& match,
                                     const SearchCache& cache) {
    std::vector<std::int64_t> ids;
    if (target.database_ids.empty()) {
        return ids;
    }
    SearchRequest all = request;
    all.offset = 0;
    all.page_size = std::numeric_limits<int>::max();
    std::int64_t total = 0;
    for (const auto& ranked : page_ids(db, all, target, match, cache, total)) {
        ids.push_back(ranked.id);
    }
    return ids;
}

std::vector<FacetValue> facet_values(Database& db, const SoundColumn& column,
                                     const SearchScope& scope, const SearchTarget& target,
                                     int limit) {
    std::vector<FacetValue> values;
    if (target.database_ids.empty()) {
        return values;
    }
    const SqlClause where = where_clause(scope, target, false);
    const std::string condition = where.sql.empty() ? "" : " AND " + where.sql;
    if (column.kind == ColumnKind::Tags) {
        // Tags are counted one by one.
        auto select =
            db.prepare("SELECT a.tags FROM sound_assets a WHERE a.tags IS NOT NULL" + condition);
        bind_values(select, where.values);
        std::map<std::string, std::int64_t> counts;
        while (select.step()) {
            std::string tag;
            const std::string tags = select.column_text(0) + ",";
            for (const char c : tags) {
                if (c == ',' || c == ';' || c == '|') {
                    const auto begin = tag.find_first_not_of(' ');
                    if (begin != std::string::npos) {
                        ++counts[tag.substr(begin, tag.find_last_not_of(' ') - begin + 1)];
                    }
                    tag.clear();
                } else {
                    tag += c;
                }
            }
        }
        for (auto& [value, count] : counts) {
            values.push_back({value, count});
        }
        std::stable_sort(
            values.begin(), values.end(),
            [](const FacetValue& a, const FacetValue& b) { return a.count > b.count; });
        if (values.size() > static_cast<std::size_t>(limit)) {
            values.resize(static_cast<std::size_t>(limit));
        }
        return values;
    }
    const std::string target_sql(column.sql);
    auto select =
        db.prepare("SELECT " + target_sql + " AS value, count(*) AS n" +
                   " FROM sound_assets a WHERE " + target_sql + " IS NOT NULL AND " + target_sql +
                   " != ''" + condition + " GROUP BY value ORDER BY n DESC, value LIMIT ?");
    const int next = bind_values(select, where.values);
    select.bind(next, static_cast<std::int64_t>(limit));
    while (select.step()) {
        values.push_back({select.column_text(0), select.column_int64(1)});
    }
    return values;
}

} // namespace quillarby::sidecar
