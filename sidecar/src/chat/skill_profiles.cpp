/*
 * Stores presets as rows that are only ever added here, and reads back the newest row of a preset
 * or one row by its id. The order of a preset's revisions comes from the seq column: the highest
 * seq for a skill and preset id is the newest. Saving checks the caller's expected revision and
 * inserts within one transaction. The methods go through the store's with() call and build their
 * answers with the same column list and the same function, so a saved revision looks the same as
 * one read later.
 */
#include "chat/skill_profiles.h"

#include "chat/chat_store.h"
#include "http/json_body.h"

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// Every read of a revision selects these columns, in this order, for revision_json.
#define QUILLARBY_PROFILE_COLUMNS                                                                  \
    "SELECT id, skill_id, base_version_id, preset_id, preset_name, prompt_preset,"                 \
    " default_parameters_json, resolver_version"

// Reads the columns by position, so a change to the order in QUILLARBY_PROFILE_COLUMNS has to be
// matched here.
json revision_json(const Statement& row) {
    auto parameters = read_json(row.column_text(6));
    // Stored parameters that do not parse, or that parse to something other than an object, are
    // answered as an empty object, so one bad row does not fail a whole list.
    auto* value = std::get_if<json>(&parameters);
    return {
        {"id", row.column_text(0)},
        {"skillId", row.column_text(1)},
        {"baseVersionId", row.column_text(2)},
        {"presetId", row.column_text(3)},
        {"presetName", row.column_text(4)},
        {"promptPreset", row.column_text(5)},
        {"defaultParameters", value != nullptr && value->is_object() ? *value : json::object()},
        {"resolverVersion", row.column_int64(7)},
    };
}

// Looks within one skill, so a preset id used under another skill has no influence. No value means
// that the preset has no revision yet.
std::optional<std::string> newest_revision_id(Database& db, const std::string& skill_id,
                                              const std::string& preset_id) {
    auto select = db.prepare("SELECT id FROM chat_skill_profile_revisions"
                             " WHERE skill_id = ?1 AND preset_id = ?2 ORDER BY seq DESC LIMIT 1");
    select.bind(1, skill_id).bind(2, preset_id);
    if (select.step()) {
        return select.column_text(0);
    }
    return std::nullopt;
}

} // namespace

std::variant<json, ProfileSaveConflict> SkillProfiles::save(const ProfileSave& save) {
    // Without a preset id a new one is made up, which starts a new chain; with one, the row joins
    // the existing chain.
    const std::string preset_id = save.preset_id.value_or(random_record_id("preset_"));
    const std::string revision_id = random_record_id("spr_");
    return store_.with([&](Database& db) -> std::variant<json, ProfileSaveConflict> {
        // The check and the insert share one transaction, so the revision compared is still the
        // newest when the new row goes in.
        Transaction transaction(db);
        if (save.expected_revision_id) {
            const auto newest = newest_revision_id(db, save.skill_id, preset_id);
            // Say two pages both start from revision A. The first save finds A and adds B; the
            // second still expects A, finds B and gets a conflict that carries B. A preset without
            // revisions compares as an empty id.
            if (newest.value_or(std::string()) != *save.expected_revision_id) {
                return ProfileSaveConflict{newest.value_or(std::string())};
            }
        }
        auto insert = db.prepare(
            "INSERT INTO chat_skill_profile_revisions (id, skill_id, base_version_id, preset_id,"
            " preset_name, prompt_preset, default_parameters_json, resolver_version)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        insert.bind(1, revision_id)
            .bind(2, save.skill_id)
            .bind(3, save.base_version_id)
            .bind(4, preset_id)
            .bind(5, save.preset_name)
            .bind(6, save.prompt_preset)
            .bind(7, save.default_parameters.dump())
            .bind(8, kPresetResolverVersion);
        insert.run();
        // The row is read back instead of building the answer from the input, so the caller gets
        // what was stored, in the form the other reads give.
        auto select = db.prepare(QUILLARBY_PROFILE_COLUMNS
                                 " FROM chat_skill_profile_revisions WHERE id = ?1");
        select.bind(1, revision_id);
        select.step();
        auto answer = revision_json(select);
        transaction.commit();
        return answer;
    });
}

// Each row is kept only if its seq is the highest of its preset, which leaves one row per preset.
json SkillProfiles::newest_revisions(const std::string& skill_id,
                                     const std::optional<std::string>& base_version_id) {
    return store_.with([&](Database& db) {
        // The version filter stands in the inner query as well. If a preset has seq 1 on version
        // "@2" and seq 2 on "@3", asking for "@2" must give seq 1; without the inner filter the
        // maximum would be 2 and the preset would drop out of the list.
        auto select =
            db.prepare(QUILLARBY_PROFILE_COLUMNS
                       " FROM chat_skill_profile_revisions r WHERE skill_id = ?1"
                       " AND (?2 IS NULL OR base_version_id = ?2)"
                       " AND seq = (SELECT max(seq) FROM chat_skill_profile_revisions n"
                       "            WHERE n.skill_id = r.skill_id AND n.preset_id = r.preset_id"
                       "            AND (?2 IS NULL OR n.base_version_id = ?2))"
                       " ORDER BY seq DESC");
        select.bind(1, skill_id);
        if (base_version_id) {
            select.bind(2, *base_version_id);
        } else {
            // A bound NULL makes both "?2 IS NULL" tests true, which switches the version filter
            // off.
            select.bind(2, nullptr);
        }
        json revisions = json::array();
        while (select.step()) {
            revisions.push_back(revision_json(select));
        }
        return revisions;
    });
}

std::optional<json> SkillProfiles::find(const std::string& revision_id) {
    return store_.with([&](Database& db) -> std::optional<json> {
        auto select = db.prepare(QUILLARBY_PROFILE_COLUMNS
                                 " FROM chat_skill_profile_revisions WHERE id = ?1");
        select.bind(1, revision_id);
        // No row means an unknown id, which is an ordinary answer here and not an error.
        if (!select.step()) {
            return std::nullopt;
        }
        return revision_json(select);
    });
}

} // namespace quillarby::sidecar

#undef QUILLARBY_PROFILE_COLUMNS
