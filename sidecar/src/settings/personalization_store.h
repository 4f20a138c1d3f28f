#pragma once
// The sound-learning record behind /chat/personalization: the switch, a profile id, and the
// choices and layouts the profile holds. The stand-in learns nothing by itself: its choices come
// from imported learning files. Statistics are computed from the held choices.

#include "personalization/learning_file.h"
#include "store/migrations.h"
#include "store/store.h"

#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace quillarby::sidecar {

std::span<const Migration> personalization_migrations();

/// A matched choice as it is kept: the local sound it stands for (empty for taste only).
struct KeptChoice {
    std::string path;
    std::string name;
    std::optional<std::int64_t> size;
    double weight = 1.0;
    std::vector<std::string> tags;
};

class PersonalizationStore {
public:
    explicit PersonalizationStore(Store& store) : store_(store) {}

    /// {settings: {enabled, paused, profileId}, stats: {…}}.
    nlohmann::json view();
    /// Turns learning on or off; answers the new view.
    nlohmann::json set_enabled(bool enabled);
    /// Clears the profile's choices and layouts; answers the new view.
    nlohmann::json reset();
    /// The profile's learning file, with a new export id.
    std::string export_file();
    std::string profile_id();
    /// Whether a file with this key was imported into the profile.
    bool imported_before(const std::string& key);
    /// Merges an import (replacing an earlier import of the same key); answers the new view.
    nlohmann::json commit_import(const std::string& key, const std::vector<KeptChoice>& choices,
                                 const std::vector<nlohmann::json>& layouts);

private:
    Store& store_;
};

} // namespace quillarby::sidecar
