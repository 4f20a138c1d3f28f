#pragma once
// The skills built into the stand-in: each with its current version, the versions it replaced
// and the defaults a run starts from.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

struct BuiltInSkill {
    /// The catalogue entry exactly as the pages read it (current version).
    nlohmann::json entry;
    /// Versions this skill had before the current one.
    std::vector<std::string> replaced_version_ids;
    nlohmann::json built_in_default_parameters;

    const std::string& id() const;
    const std::string& version_id() const;
};

/// Every built-in skill, in catalogue order.
const std::vector<BuiltInSkill>& built_in_skills();

/// The skill with this id, or nullptr.
const BuiltInSkill* find_skill(std::string_view id);

enum class SkillVersionState { Current, Replaced, Unknown };

SkillVersionState version_state(const BuiltInSkill& skill, std::string_view version_id);

} // namespace quillarby::sidecar
