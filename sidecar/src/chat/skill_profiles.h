#pragma once
// The prompt presets saved for skill versions. A preset is a chain of revisions under one preset
// id; each save adds a revision, and a save that names the revision it started from is refused
// when another save came in between.

#include "store/store.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace quillarby::sidecar {

/// The revision counter of the preset resolver these revisions are written for.
inline constexpr int kPresetResolverVersion = 1;

struct ProfileSave {
    std::string skill_id;
    std::string base_version_id;
    std::string prompt_preset;
    std::string preset_name;
    std::optional<std::string> preset_id;            // absent: a new preset
    std::optional<std::string> expected_revision_id; // absent: no check
    nlohmann::json default_parameters = nlohmann::json::object();
};

/// The preset's newest revision was not the expected one (empty when it has none).
struct ProfileSaveConflict {
    std::string current_revision_id;
};

class SkillProfiles {
public:
    explicit SkillProfiles(Store& store) : store_(store) {}

    /// Adds a revision; answers it as the pages read it, or the conflict.
    std::variant<nlohmann::json, ProfileSaveConflict> save(const ProfileSave& save);
    /// The newest revision of each preset of the skill (of one base version when given),
    /// the most recently saved first.
    nlohmann::json newest_revisions(const std::string& skill_id,
                                    const std::optional<std::string>& base_version_id);
    /// One revision by id, whatever its skill.
    std::optional<nlohmann::json> find(const std::string& revision_id);

private:
    Store& store_;
};

} // namespace quillarby::sidecar
