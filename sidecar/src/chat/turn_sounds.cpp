/*
 * Turns the words of a request into sound terms and finds sounds for them in the store.
 * sound_terms cuts the request up, and search_terms looks up each term and merges the results,
 * going through find, which runs the search over the databases in scope. near_length skips the
 * text search and ranks by duration. Both kinds of lookup work out the scope inside the same store
 * call that reads the sounds. The only state of its own is the list of library roots, filled once
 * by the constructor.
 */
#include "chat/turn_sounds.h"

#include "sound/search_request.h"
#include "sound/sound_library.h"
#include "sound/sound_search.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quillarby::sidecar {

namespace {

/// Words that join two sounds in a request.
constexpr std::string_view kJoiningWords[] = {"and", "or", "plus", "then", "also"};

/// Words of a request that name no sound.
constexpr std::string_view kFillerWords[] = {
    "a",       "an",     "the",    "some",   "any",     "find",  "me",     "us",    "get",
    "give",    "show",   "search", "look",   "looking", "for",   "i",      "we",    "need",
    "want",    "would",  "like",   "could",  "can",     "you",   "please", "my",    "our",
    "sound",   "sounds", "sfx",    "effect", "effects", "audio", "clip",   "clips", "sample",
    "samples", "of",     "to",     "is",     "it",      "that",  "this",   "with",  "good",
    "nice",    "cool",   "one",    "ones",   "few"};

/// Punctuation that separates terms, with the wide forms of Chinese text.
constexpr std::string_view kSeparators[] = {
    ",", ";", "&", "+", "/", "\xEF\xBC\x8C", "\xE3\x80\x81", "\xEF\xBC\x9B"};

// Compares whole words exactly. The lists are in lower case, so `word` must be too, as words_of
// delivers it.
template <std::size_t N> bool is_one_of(const std::string_view (&list)[N], std::string_view word) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

// Writes numbered placeholders, not values: in_list(3, 4) gives "(?4, ?5, ?6)". The caller must
// bind as many values, starting at the same index.
std::string in_list(std::size_t count, int first_index) {
    std::string sql = "(";
    for (std::size_t i = 0; i < count; ++i) {
        sql += (i == 0 ? "?" : ", ?") + std::to_string(first_index + static_cast<int>(i));
    }
    return sql + ")";
}

} // namespace

// Bytes from 0x80 up count as letters, so UTF-8 characters are not cut apart, and a run of Chinese
// text stays one word. "Dog-Bark 2" gives "dog", "bark" and "2".
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || byte >= 0x80) {
            word += static_cast<char>(std::tolower(byte));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is emptied before the next word.
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// "find some rain and a dog bark, thunder" gives "rain", "dog bark" and "thunder": filler words
// vanish without ending a term, while joining words and separators end it. Repeated terms are kept
// once, in order of first appearance; a request of filler alone gives none.
std::vector<std::string> sound_terms(std::string_view request) {
    // Separators become line breaks, which words_of never keeps, then each piece is read alone.
    std::string text(request);
    for (const auto separator : kSeparators) {
        // The break is one byte even where the separator had three, so the search goes on at at +
        // 1, directly behind it.
        for (auto at = text.find(separator); at != std::string::npos;
             at = text.find(separator, at + 1)) {
            text.replace(at, separator.size(), "\n");
        }
    }
    std::vector<std::string> terms;
    std::string term;
    const auto finish = [&] {
        if (!term.empty() && std::find(terms.begin(), terms.end(), term) == terms.end()) {
            terms.push_back(term);
        }
        term.clear();
    };
    std::size_t begin = 0;
    // A last piece without a break ends at the text's size, which puts begin one past it and stops
    // the loop. An empty text passes once and adds nothing.
    while (begin <= text.size()) {
        const auto end = std::min(text.find('\n', begin), text.size());
        for (const auto& word : words_of(std::string_view(text).substr(begin, end - begin))) {
            if (is_one_of(kJoiningWords, word)) {
                finish();
            } else if (!is_one_of(kFillerWords, word)) {
                term += (term.empty() ? "" : " ") + word;
            }
        }
        finish();
        begin = end + 1;
    }
    return terms;
}

// Roots are kept in canonical form because databases_in_scope compares them as plain text with the
// stored roots. A folder that cannot be resolved is left out, and with it the database stored
// under its root.
TurnSounds::TurnSounds(Store& store, const std::vector<std::filesystem::path>& library_folders)
    : store_(store) {
    for (const auto& folder : library_folders) {
        std::error_code error;
        const auto root = std::filesystem::canonical(folder, error);
        if (!error) {
            roots_.push_back(root.string());
        }
    }
}

std::vector<std::int64_t>
TurnSounds::databases_in_scope(Database& db,
                               const std::optional<std::vector<std::int64_t>>& database_ids) const {
    std::vector<std::int64_t> ids;
    auto select = db.prepare("SELECT id, root FROM sound_databases ORDER BY id");
    while (select.step()) {
        const auto id = select.column_int64(0);
        // A library folder's database while the folder is given, and every database made by a
        // page (its sounds came by imports).
        const std::string root = select.column_text(1);
        const bool in_service = is_created_database_root(root) ||
                                std::find(roots_.begin(), roots_.end(), root) != roots_.end();
        // No list chooses every database and an empty list none. Ids that are unknown or out of
        // service drop out without an error.
        const bool chosen = !database_ids || std::find(database_ids->begin(), database_ids->end(),
                                                       id) != database_ids->end();
        if (in_service && chosen) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Differs from search_all_words only in the flag given to text_match; search_terms falls back on
// it for a term that search_all_words cannot find.
std::vector<TurnSound>
TurnSounds::search(const std::string& text,
                   const std::optional<std::vector<std::int64_t>>& database_ids, int limit) {
    return find(text_match(text, true), database_ids, limit);
}

std::vector<TurnSound>
TurnSounds::search_all_words(const std::string& text,
                             const std::optional<std::vector<std::int64_t>>& database_ids,
                             int limit) {
    return find(text_match(text, false), database_ids, limit);
}

std::vector<TurnSound>
TurnSounds::find(const TextMatch& match,
                 const std::optional<std::vector<std::int64_t>>& database_ids, int limit) {
    if (match.empty()) {
        return {};
    }
    return store_.with([&](Database& db) {
        SearchTarget target;
        target.database_ids = databases_in_scope(db, database_ids);
        std::vector<TurnSound> sounds;
        // An empty scope ends here with no sounds, before any search runs.
        if (target.database_ids.empty()) {
            return sounds;
        }
        SearchRequest request;
        request.page_size = limit;
        const auto page = search_sounds(db, request, target, match, "search_score");
        for (const auto& record : page.records) {
            TurnSound sound;
            sound.asset_id = record.value("id", std::int64_t{0});
            sound.name = record.value("name", std::string());
            sound.path = record.value("path", std::string());
            sound.folder = std::filesystem::path(sound.path).parent_path().string();
            sound.duration = record.value("duration", 0.0);
            sound.score = record.value("search_score", 0.0);
            sounds.push_back(std::move(sound));
        }
        return sounds;
    });
}

// Every term may fetch up to `limit` sounds, since one term might have to fill the whole answer
// when the others find nothing.
std::vector<TurnSound>
TurnSounds::search_terms(const std::vector<std::string>& terms,
                         const std::optional<std::vector<std::int64_t>>& database_ids, int limit) {
    std::vector<std::vector<TurnSound>> found;
    for (const auto& term : terms) {
        found.push_back(search_all_words(term, database_ids, limit));
        if (found.back().empty()) {
            found.back() = search(term, database_ids, limit);
        }
    }
    std::vector<TurnSound> sounds;
    std::set<std::int64_t> taken;
    // Takes the best of each term, then the second of each, so no single term crowds out the rest.
    // With lists A, B and A, C and a limit of 3, rank 0 gives A once and rank 1 adds B and C. A
    // round in which every list is used up ends the loop.
    for (std::size_t rank = 0; static_cast<int>(sounds.size()) < limit; ++rank) {
        bool more = false;
        for (const auto& list : found) {
            if (rank >= list.size()) {
                continue;
            }
            more = true;
            if (static_cast<int>(sounds.size()) < limit &&
                taken.insert(list[rank].asset_id).second) {
                sounds.push_back(list[rank]);
            }
        }
        if (!more) {
            break;
        }
    }
    return sounds;
}

std::vector<TurnSound>
TurnSounds::near_length(double seconds, const std::string& except_path,
                        const std::optional<std::vector<std::int64_t>>& database_ids, int limit) {
    return store_.with([&](Database& db) {
        const auto ids = databases_in_scope(db, database_ids);
        std::vector<TurnSound> sounds;
        if (ids.empty()) {
            return sounds;
        }
        // Indexes 1 to 3 are taken by the path, the length and the limit, so the ids start at 4,
        // in in_list and in the bind loop alike. Equal distances go by id: for 2 seconds, sounds
        // of 1.5 and 2.5 seconds tie.
        auto select =
            db.prepare("SELECT id, name, path, folder, duration FROM sound_assets"
                       " WHERE path <> ?1 AND database_id IN " +
                       in_list(ids.size(), 4) + " ORDER BY abs(duration - ?2), id LIMIT ?3");
        select.bind(1, except_path).bind(2, seconds).bind(3, limit);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            select.bind(4 + static_cast<int>(i), ids[i]);
        }
        while (select.step()) {
            // Fills TurnSound by position, so the order here must follow its fields. The score
            // stays 0, as no text was matched.
            sounds.push_back({select.column_int64(0), select.column_text(1), select.column_text(2),
                              select.column_text(3), select.column_double(4), 0});
        }
        return sounds;
    });
}

nlohmann::json turn_sound_json(const TurnSound& sound, bool with_score) {
    nlohmann::json record = {{"assetId", sound.asset_id},
                             {"name", sound.name},
                             {"path", sound.path},
                             {"duration", sound.duration}};
    if (with_score) {
        record["score"] = sound.score;
    }
    return record;
}

} // namespace quillarby::sidecar
