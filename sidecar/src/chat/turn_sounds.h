#pragma once
// The sound index as the chat's turn engine reads it: sounds for a request's words, sounds of a
// length near a given one, and distinct names to offer as choices; always within the databases
// the turn names that are in service.

#include "store/store.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

struct TextMatch;

struct TurnSound {
    std::int64_t asset_id = 0;
    std::string name;
    std::string path;
    std::string folder;
    double duration = 0;
    double score = 0; // 0–100, text searches only
};

class TurnSounds {
public:
    TurnSounds(Store& store, const std::vector<std::filesystem::path>& library_folders);

    /// Sounds matching any word of `text`, best first.
    std::vector<TurnSound> search(const std::string& text,
                                  const std::optional<std::vector<std::int64_t>>& database_ids,
                                  int limit);
    /// Sounds for each term, taken in turns (the best of each term first), each sound once.
    /// A term finds the sounds that match all its words, else those that match any.
    std::vector<TurnSound>
    search_terms(const std::vector<std::string>& terms,
                 const std::optional<std::vector<std::int64_t>>& database_ids, int limit);
    /// Sounds whose length is nearest `seconds` (the sound at `except_path` left out).
    std::vector<TurnSound> near_length(double seconds, const std::string& except_path,
                                       const std::optional<std::vector<std::int64_t>>& database_ids,
                                       int limit);

private:
    std::vector<TurnSound>
    search_all_words(const std::string& text,
                     const std::optional<std::vector<std::int64_t>>& database_ids, int limit);
    std::vector<TurnSound> find(const TextMatch& match,
                                const std::optional<std::vector<std::int64_t>>& database_ids,
                                int limit);
    std::vector<std::int64_t>
    databases_in_scope(Database& db,
                       const std::optional<std::vector<std::int64_t>>& database_ids) const;

    Store& store_;
    std::vector<std::string> roots_;
};

/// The words of a text: runs of letters and digits (any byte of a multi-byte character counts
/// as a letter), lower-cased.
std::vector<std::string> words_of(std::string_view text);

/// The sounds a request asks for, one term each: the request split at commas, "and", "or",
/// "plus" and "&", without the words that name no sound ("find me a ... sound"). "find me an
/// explosion and a door sound" gives "explosion" and "door". Empty when no term is left.
std::vector<std::string> sound_terms(std::string_view request);

/// {"assetId", "name", "path", "duration", "score"?}
nlohmann::json turn_sound_json(const TurnSound& sound, bool with_score);

} // namespace quillarby::sidecar
