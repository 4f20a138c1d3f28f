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
#include <vector>

namespace quillarby::sidecar {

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
    /// Sounds whose length is nearest `seconds` (the sound at `except_path` left out).
    std::vector<TurnSound> near_length(double seconds, const std::string& except_path,
                                       const std::optional<std::vector<std::int64_t>>& database_ids,
                                       int limit);

private:
    std::vector<std::int64_t>
    databases_in_scope(Database& db,
                       const std::optional<std::vector<std::int64_t>>& database_ids) const;

    Store& store_;
    std::vector<std::string> roots_;
};

/// {"assetId", "name", "path", "duration", "score"?}
nlohmann::json turn_sound_json(const TurnSound& sound, bool with_score);

} // namespace quillarby::sidecar
