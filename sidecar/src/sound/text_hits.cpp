#include "sound/text_hits.h"

#include <algorithm>
#include <iterator>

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

std::string inside_name(const std::string& term) {
    return "\"" + term + "\"";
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

IdList id_difference(const IdList& a, const IdList& b) {
    IdList out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

bool id_contains(const IdList& list, std::int64_t id) {
    return std::binary_search(list.begin(), list.end(), id);
}

IdList text_index_ids(Database& db, std::string_view table, std::string_view expression) {
    const std::string name(table);
    auto select =
        db.prepare("SELECT rowid FROM " + name + " WHERE " + name + " MATCH ? ORDER BY rowid");
    select.bind(1, expression);
    IdList ids;
    while (select.step()) {
        ids.push_back(select.column_int64(0));
    }
    return ids;
}

IdList whole_word_hits(Database& db, const TextMatch& match, const SqlClause& where) {
    if (where.sql.empty()) {
        return text_index_ids(db, "sound_assets_fts", match.words);
    }
    // The text index drives; each hit is looked up in the narrow index of the columns that
    // filters mostly ask for (a condition on another column reads the row as well).
    auto select = db.prepare(
        "SELECT h.id FROM (SELECT rowid AS id FROM sound_assets_fts WHERE sound_assets_fts"
        " MATCH ? ORDER BY rowid) h CROSS JOIN sound_assets a INDEXED BY"
        " sound_assets_search_facts ON a.id = h.id WHERE " +
        where.sql);
    select.bind(1, std::string_view(match.words));
    bind_values(select, where.values, 2);
    IdList ids;
    while (select.step()) {
        ids.push_back(select.column_int64(0));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

IdList name_part_hits(Database& db, const TextMatch& match, const IdList& whole_words) {
    if (std::none_of(match.terms.begin(), match.terms.end(), long_enough)) {
        return {};
    }
    const auto in_names = [&](const std::string& term) {
        return text_index_ids(db, "sound_name_parts", inside_name(term));
    };
    IdList found;
    if (match.any_word) {
        // Any word inside a name: the union of the long words' name hits.
        for (const auto& term : match.terms) {
            if (long_enough(term)) {
                found = id_union(found, in_names(term));
            }
        }
    } else if (match.terms.size() == 1) {
        // One word: its word-start hits are the whole-word hits themselves.
        found = in_names(match.terms.front());
    } else {
        // Every word, each as a word start or inside the name.
        bool first = true;
        for (const auto& term : match.terms) {
            IdList either = text_index_ids(db, "sound_assets_fts", word_start(term));
            if (long_enough(term)) {
                either = id_union(either, in_names(term));
            }
            found = first ? std::move(either) : id_intersection(found, either);
            first = false;
            if (found.empty()) {
                break;
            }
        }
    }
    return id_difference(found, whole_words);
}

IdList ids_meeting(Database& db, const IdList& ids, const SqlClause& where) {
    if (where.sql.empty() || ids.empty()) {
        return ids;
    }
    auto select = db.prepare("SELECT a.id FROM json_each(?) j CROSS JOIN sound_assets a"
                             " INDEXED BY sound_assets_search_facts ON a.id = j.value WHERE " +
                             where.sql);
    select.bind(1, std::string_view(json_ids(ids)));
    bind_values(select, where.values, 2);
    IdList kept;
    while (select.step()) {
        kept.push_back(select.column_int64(0));
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::string in_columns(const TextMatch& match, std::string_view columns) {
    return "{" + std::string(columns) + "} : (" + match.words + ")";
}

} // namespace quillarby::sidecar
