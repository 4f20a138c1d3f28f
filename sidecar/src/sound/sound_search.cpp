#include "sound/sound_search.h"

#include "sound/asset_record.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace quillarby::sidecar {

namespace {

/// Weights of the text index's columns: name, folder, description, tags, other texts.
constexpr std::string_view kRelevance = "bm25(sound_assets_fts, 10.0, 2.0, 4.0, 4.0, 1.0)";
constexpr std::int64_t kShuffleModulus = 2147483647;

std::string score_sql() {
    return "(100.0 * -" + std::string(kRelevance) + " / (1.0 - " + std::string(kRelevance) + "))";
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

std::string order_clause(const SearchRequest& request, bool has_match, SqlClause& values) {
    const char* direction = request.descending ? " DESC" : " ASC";
    if (request.sort_by == "score") {
        if (!has_match) {
            return "a.id";
        }
        // A higher score is a lower (more negative) bm25 value.
        return "relevance" + std::string(request.descending ? " ASC" : " DESC") + ", a.id";
    }
    if (request.sort_by) {
        const SoundColumn* column = find_sound_column(*request.sort_by);
        const bool text = column->kind != ColumnKind::Number;
        return std::string(column->sql) + (text ? " COLLATE NOCASE" : "") + direction + ", a.id";
    }
    if (request.shuffle_seed) {
        // A seeded permutation (two rounds of the minimal standard generator over id + seed).
        std::int64_t seed = *request.shuffle_seed % kShuffleModulus;
        if (seed < 0) {
            seed += kShuffleModulus;
        }
        values.values.emplace_back(seed);
        return "((((a.id + ?) % 2147483647) * 48271 % 2147483647) * 48271) % 2147483647, a.id";
    }
    return has_match ? "relevance, a.id" : "a.name COLLATE NOCASE, a.id";
}

double score_of(double relevance) {
    const double x = std::max(0.0, -relevance);
    return std::round(1000.0 * x / (1.0 + x)) / 10.0;
}

} // namespace

std::string match_expression(std::string_view text, bool any_word) {
    std::string expression;
    std::string word;
    const auto finish = [&] {
        if (word.empty()) {
            return;
        }
        expression += (expression.empty() ? "" : (any_word ? " OR " : " ")) + ("\"" + word + "\"*");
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
    return expression;
}

SearchPage search_sounds(Database& db, const SearchRequest& request, const SearchTarget& target,
                         const std::string& match, std::string_view score_field) {
    SearchPage page;
    if (target.database_ids.empty()) {
        return page;
    }
    const bool has_match = !match.empty();
    const SqlClause where = where_clause(request.scope, target, has_match);
    const std::string from =
        has_match ? " FROM sound_assets_fts JOIN sound_assets a ON a.id = sound_assets_fts.rowid"
                    " WHERE sound_assets_fts MATCH ?"
                  : " FROM sound_assets a WHERE 1";
    const std::string condition = where.sql.empty() ? "" : " AND " + where.sql;

    {
        std::string count_sql =
            has_match && where.sql.empty()
                ? "SELECT count(*) FROM sound_assets_fts WHERE sound_assets_fts MATCH ?"
                : "SELECT count(*)" + from + condition;
        auto count = db.prepare(count_sql);
        int next = 1;
        if (has_match) {
            count.bind(next++, std::string_view(match));
        }
        bind_values(count, where.values, next);
        count.step();
        page.total = count.column_int64(0);
    }
    if (page.total == 0 || request.offset >= page.total) {
        return page;
    }

    SqlClause order_values;
    const std::string order = order_clause(request, has_match, order_values);
    const std::string sql = "SELECT " + asset_select_list() +
                            (has_match ? ", " + std::string(kRelevance) + " AS relevance"
                                       : std::string(", NULL AS relevance")) +
                            from + condition + " ORDER BY " + order + " LIMIT ? OFFSET ?";
    auto select = db.prepare(sql);
    int next = 1;
    if (has_match) {
        select.bind(next++, std::string_view(match));
    }
    next = bind_values(select, where.values, next);
    next = bind_values(select, order_values.values, next);
    select.bind(next++, static_cast<std::int64_t>(request.page_size));
    select.bind(next++, request.offset);
    const int relevance_column = asset_select_count();
    while (select.step()) {
        nlohmann::json record = asset_record(select);
        if (has_match) {
            record[std::string(score_field)] = score_of(select.column_double(relevance_column));
        }
        page.records.push_back(std::move(record));
    }
    return page;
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
