/*
 * Finds the indexed sound a learning choice stands for, trying the strictest test first: exact
 * path, then name and size, then a loose comparison of names. The first hit decides the kind. A
 * choice that finds nothing is still worth its tags, if it has some. Both public functions first
 * check that the sound_assets table exists, since a store may lack it.
 */
#include "personalization/sound_matching.h"

#include <filesystem>

namespace quillarby::sidecar {

namespace {

bool has_sound_index(Database& db) {
    auto select =
        db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sound_assets'");
    return select.step();
}

// Falls back to the last part of the path: "drums/kick.wav" gives "kick.wav", and a path ending in
// a slash gives an empty name.
std::string file_name_of(const LearningChoice& choice) {
    if (!choice.name.empty())
        return choice.name;
    return std::filesystem::path(choice.path).filename().string();
}

// Drops only the last extension: "kick.01.wav" gives "kick.01".
std::string stem_of(const std::string& name) {
    return std::filesystem::path(name).stem().string();
}

} // namespace

std::optional<std::int64_t> indexed_sound_count(Database& db) {
    if (!has_sound_index(db))
        return std::nullopt;
    auto select = db.prepare("SELECT count(*) FROM sound_assets");
    // count(*) yields one row even for an empty table, so 0 means an empty index and nullopt means
    // no index.
    select.step();
    return select.column_int64(0);
}

ChoiceMatch match_choice(Database& db, const LearningChoice& choice) {
    const std::string name = file_name_of(choice);
    // Without a name there is nothing to look up, so only the tags decide.
    if (name.empty())
        return {choice.tags.empty() ? MatchKind::Unmatched : MatchKind::TasteOnly, {}};
    if (!has_sound_index(db))
        return {MatchKind::Unmatched, {}};
    if (!choice.path.empty()) {
        auto by_path = db.prepare("SELECT path FROM sound_assets WHERE path = ?1");
        if (by_path.bind(1, choice.path).step())
            return {MatchKind::Path, by_path.column_text(0)};
    }
    // The index's `name` is the file name with its extension.
    if (choice.size) {
        auto by_identity = db.prepare(
            "SELECT path FROM sound_assets WHERE name = ?1 AND size = ?2 ORDER BY id LIMIT 1");
        if (by_identity.bind(1, name).bind(2, *choice.size).step())
            return {MatchKind::Identity, by_identity.column_text(0)};
    }
    // The same name in another letter case, or the same stem with one other extension.
    auto near = db.prepare("SELECT path FROM sound_assets WHERE lower(name) = lower(?1)"
                           " OR (lower(substr(name, 1, length(?2))) = lower(?2)"
                           "     AND substr(name, length(?2) + 1, 1) = '.'"
                           "     AND instr(substr(name, length(?2) + 2), '.') = 0)"
                           " ORDER BY id LIMIT 1");
    // For "Kick.wav" this finds "kick.WAV" by name and "kick.aiff" by stem, but not "kick.01.wav",
    // whose rest after the stem's dot, "01.wav", holds another dot. A choice without a size, or
    // with a different one, also lands here when the names are equal.
    if (near.bind(1, name).bind(2, stem_of(name)).step())
        return {MatchKind::NearDuplicate, near.column_text(0)};
    return {choice.tags.empty() ? MatchKind::Unmatched : MatchKind::TasteOnly, {}};
}

} // namespace quillarby::sidecar
