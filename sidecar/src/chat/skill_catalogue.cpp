/*
 * Turns the JSON text below into a list of skills and answers lookups by skill id and version id
 * from it. The text is parsed on the first call to built_in_skills, and that one list serves the
 * later calls, so the pointers find_skill hands out stay valid while the program runs. Loading
 * splits each element in two: the part shown as the entry, and the replaced versions and default
 * parameters kept beside it. The id and version id are not stored separately but read from the
 * entry, so both keys must stay in it.
 */
#include "chat/skill_catalogue.h"

#include <algorithm>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// The catalogue as it ships. "replacedVersionIds" and "builtInDefaultParameters" are kept
// beside the entries, not shown in them.
constexpr const char* kCatalogue = R"json([
  {
    "id": "sound_composition",
    "versionId": "sound_composition@3",
    "version": "3.0.0",
    "name": "Sound composition",
    "description": "Builds a layered sound from the library for a described moment.",
    "interface": {
      "displayName": {"en": "Sound composition", "zh": "声音合成"},
      "shortDescription": {"en": "Layer library sounds into one designed sound.", "zh": "把声音库里的素材分层编排成一个设计好的声音。"},
      "iconKey": "layers"
    },
    "searchTerms": ["compose", "layer", "design", "合成", "分层"],
    "host": {"productId": "com.cockos.reaper", "displayName": "REAPER"},
    "source": {"kind": "native", "label": "Built-in"},
    "lifecycle": {"status": "published"},
    "availability": {"status": "available", "reason": ""},
    "allowDefaultRun": false,
    "promptPreset": "",
    "replacedVersionIds": ["sound_composition@1", "sound_composition@2"],
    "builtInDefaultParameters": {"layerCount": 3, "candidateCount": 5}
  },
  {
    "id": "video_sound_design",
    "versionId": "video_sound_design@1",
    "version": "1.0.0",
    "name": "Video sound design",
    "description": "Places sounds along the cuts and actions of a video.",
    "interface": {
      "displayName": {"en": "Video sound design", "zh": "视频声音设计"},
      "shortDescription": {"en": "Spot sounds to a video's actions.", "zh": "为视频中的动作配上声音。"},
      "iconKey": "video"
    },
    "searchTerms": ["video", "spotting", "视频"],
    "host": {"productId": "com.cockos.reaper", "displayName": {"en": "REAPER", "zh": "REAPER"}},
    "source": {"kind": "native", "label": "Built-in"},
    "lifecycle": {"status": "published"},
    "availability": {"status": "available", "reason": ""},
    "allowDefaultRun": true,
    "promptPreset": "",
    "replacedVersionIds": [],
    "builtInDefaultParameters": {"markerDensity": "normal"}
  },
  {
    "id": "dialogue_cleanup",
    "versionId": "dialogue_cleanup@1",
    "version": "1.0.0",
    "name": "Dialogue cleanup",
    "description": "Suggests a repair chain for noisy dialogue.",
    "interface": {
      "displayName": {"en": "Dialogue cleanup", "zh": "对白清理"},
      "shortDescription": {"en": "Repair noisy dialogue recordings.", "zh": "修复有噪声的对白录音。"},
      "iconKey": "waveform"
    },
    "searchTerms": ["dialogue", "noise", "对白"],
    "host": {"productId": "com.cockos.reaper", "displayName": "REAPER"},
    "source": {"kind": "native", "label": "Built-in"},
    "lifecycle": {"status": "published"},
    "availability": {"status": "unavailable", "reason": "Needs a speech model that is not installed."},
    "allowDefaultRun": false,
    "promptPreset": "",
    "replacedVersionIds": [],
    "builtInDefaultParameters": {}
  }
])json";

// Reads the keys with at(), so an element without one of the two side keys makes the load throw
// instead of giving a half-filled skill.
std::vector<BuiltInSkill> load_catalogue() {
    std::vector<BuiltInSkill> skills;
    // The element is taken by value because the loop erases keys from it and then moves it away.
    for (auto entry : json::parse(kCatalogue)) {
        BuiltInSkill skill;
        // Both side values have to be copied out before the erase calls below, which destroy them
        // in the element.
        skill.replaced_version_ids = entry.at("replacedVersionIds").get<std::vector<std::string>>();
        skill.built_in_default_parameters = entry.at("builtInDefaultParameters");
        entry.erase("replacedVersionIds");
        entry.erase("builtInDefaultParameters");
        // Moved last, when only the keys meant to be shown are left.
        skill.entry = std::move(entry);
        skills.push_back(std::move(skill));
    }
    return skills;
}

} // namespace

// The reference points into entry, so it lives only as long as this skill and its "id" value. It
// throws if the key is absent or not a string.
const std::string& BuiltInSkill::id() const {
    return entry.at("id").get_ref<const std::string&>();
}

const std::string& BuiltInSkill::version_id() const {
    return entry.at("versionId").get_ref<const std::string&>();
}

const std::vector<BuiltInSkill>& built_in_skills() {
    // A function-local static is initialised once even when several threads arrive together. If
    // the load throws, the next call tries it again.
    static const std::vector<BuiltInSkill> skills = load_catalogue();
    return skills;
}

// Compares ids exactly, in catalogue order, so the first match would win if an id appeared twice.
const BuiltInSkill* find_skill(std::string_view id) {
    const auto& skills = built_in_skills();
    const auto found = std::find_if(skills.begin(), skills.end(),
                                    [id](const BuiltInSkill& skill) { return skill.id() == id; });
    // Turns the iterator into a plain pointer to the element in the static list; the caller does
    // not own it.
    return found == skills.end() ? nullptr : &*found;
}

// With sound_composition at its current "@3", "sound_composition@3" is Current,
// "sound_composition@2" is found in the replaced list and is Replaced, and "sound_composition@4"
// is Unknown. An id of another skill is Unknown too.
SkillVersionState version_state(const BuiltInSkill& skill, std::string_view version_id) {
    if (skill.version_id() == version_id) {
        return SkillVersionState::Current;
    }
    const auto& replaced = skill.replaced_version_ids;
    return std::find(replaced.begin(), replaced.end(), version_id) != replaced.end()
               ? SkillVersionState::Replaced
               : SkillVersionState::Unknown;
}

} // namespace quillarby::sidecar
