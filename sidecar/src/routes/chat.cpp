/*
 * Serves the stored chat sessions and the built-in skills with their saved prompt presets over
 * HTTP. Registration creates the two stores, marks plans left running as interrupted, loads a test
 * seed if one is configured, and then adds the routes, whose handlers share those stores. Session
 * routes with a chat id answer 404 when the store has no such chat. Routes under one skill look
 * the skill up first; reading a version or saving a preset also requires that version to be
 * current, so an outdated page gets a conflict it can act on.
 */
#include "routes/chat.h"

#include "chat/chat_seed.h"
#include "chat/chat_store.h"
#include "chat/skill_catalogue.h"
#include "chat/skill_profiles.h"
#include "http/response.h"
#include "http/validation.h"

#include <memory>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxPresetNameLength = 200;
constexpr std::size_t kMaxPromptPresetLength = 20000;
constexpr std::size_t kMaxIdLength = 200;

// Shared by the id check and the store lookups, so a malformed id and an unknown chat give the
// same answer. It never returns, which is why callers may dereference their result right after it.
[[noreturn]] void chat_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Chat not found.");
}

// Returns a reference to the found skill, not a copy, and throws instead of returning when there
// is none.
const BuiltInSkill& skill_of(const Request& request) {
    const auto* skill = find_skill(request.param("skillId"));
    if (skill == nullptr) {
        throw ApiError(http::status::not_found, "not_found", "Skill not found.");
    }
    return *skill;
}

/// Refuses a version the skill never had (404) or has replaced (409, the page migrates).
void require_current_version(const BuiltInSkill& skill, std::string_view version_id) {
    switch (version_state(skill, version_id)) {
    case SkillVersionState::Current:
        return;
    case SkillVersionState::Replaced:
        // Sends the id of the version now in force along with the error, so the page knows what to
        // migrate to.
        throw ApiError(http::status::conflict, "SKILL_VERSION_STALE",
                       "This Skill version has been replaced by a newer one.",
                       {{"skillId", skill.id()}, {"currentVersionId", skill.version_id()}});
    case SkillVersionState::Unknown:
        // Leaves the switch for the 404 below, which also catches any state without a case of its
        // own.
        break;
    }
    throw ApiError(http::status::not_found, "not_found", "Skill version not found.");
}

// Builds the answer on a copy of the skill's entry, so the built-in one stays as it is. With a
// revision, the preset fields and default parameters come from it; without one, they fall back to
// blank values and the skill's own defaults.
json skill_detail(const BuiltInSkill& skill, const std::optional<json>& revision) {
    json detail = skill.entry;
    // Sent in both cases, so the page can compare a preset's parameters with the built-in ones.
    detail["builtInDefaultParameters"] = skill.built_in_default_parameters;
    if (revision) {
        detail["profileRevisionId"] = (*revision)["id"];
        detail["promptPresetId"] = (*revision)["presetId"];
        detail["promptPresetName"] = (*revision)["presetName"];
        detail["promptPreset"] = (*revision)["promptPreset"];
        detail["promptPresetResolverVersion"] = (*revision)["resolverVersion"];
        detail["defaultParameters"] = (*revision)["defaultParameters"];
    } else {
        // No "promptPreset" is set on this path, so whatever the entry holds under that key goes
        // out unchanged.
        detail["profileRevisionId"] = nullptr;
        detail["promptPresetId"] = "";
        detail["promptPresetName"] = "";
        detail["promptPresetResolverVersion"] = 0;
        detail["defaultParameters"] = skill.built_in_default_parameters;
    }
    return detail;
}

// Checks the text but does not trim it: " a " is returned with its spaces. The limit itself is
// allowed, so with a limit of 200 a length of 200 passes and 201 is refused.
std::string bounded_text(const json& body, std::string_view key, std::size_t limit,
                         bool allow_blank) {
    const auto& value = required_member(body, key, JsonKind::String).get_ref<const std::string&>();
    // An empty string has no such character either, so it counts as blank just like "  \t".
    if (!allow_blank && value.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw ValidationError("String should not be blank", {"body", key}, "string_too_short");
    }
    if (value.size() > limit) {
        throw ValidationError("String should have at most " + std::to_string(limit) + " characters",
                              {"body", key}, "string_too_long");
    }
    return value;
}

// Absent gives nullopt, but an empty string is an error: an id that is sent must name something.
std::optional<std::string> optional_id(const json& body, std::string_view key) {
    const auto* value = optional_member(body, key, JsonKind::String);
    if (value == nullptr) {
        return std::nullopt;
    }
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty() || text.size() > kMaxIdLength) {
        throw ValidationError("String should have 1 to " + std::to_string(kMaxIdLength) +
                                  " characters",
                              {"body", key}, "string_length");
    }
    return text;
}

// Fields are read in a fixed order and the first bad one ends the parse, so a request with several
// faults reports only one.
ProfileSave parse_profile_save(const BuiltInSkill& skill, const json& body) {
    require_object(body);
    ProfileSave save;
    save.skill_id = skill.id();
    save.base_version_id = bounded_text(body, "baseVersionId", kMaxIdLength, false);
    // The prompt may be blank, unlike the preset's name and the base version.
    save.prompt_preset = bounded_text(body, "promptPreset", kMaxPromptPresetLength, true);
    save.preset_name = bounded_text(body, "presetName", kMaxPresetNameLength, false);
    save.preset_id = optional_id(body, "presetId");
    save.expected_revision_id = optional_id(body, "expectedRevisionId");
    // Taken from the skill, not from the request, so parameters a client sends are ignored.
    save.default_parameters = skill.built_in_default_parameters;
    return save;
}

// Ids of zero or less are turned away here, before the store is asked.
std::int64_t chat_id_of(const Request& request) {
    const auto chat_id = request.param_int("chatId");
    if (chat_id <= 0) {
        chat_not_found();
    }
    return chat_id;
}

} // namespace

void register_chat_routes(RouteContext& context) {
    // Shared pointers, because the handlers below copy them and run long after this function has
    // returned.
    auto chats = std::make_shared<ChatStore>(context.store);
    auto profiles = std::make_shared<SkillProfiles>(context.store);
    // A plan that was running when the sidecar last stopped can never finish now. Swept before the
    // test seed goes in, so a seeded running plan stays as seeded.
    chats->interrupt_running_workflows("Quillarby stopped before the plan finished.");
    if (!context.config.test_chat_seed.empty()) {
        seed_chats_from_file(*chats, context.config.test_chat_seed);
    }
    auto& router = context.router;

    router.add(http::verb::get, "/chat/sessions",
               [chats](const Request&) { return json_response(chats->sessions()); });

    router.add(http::verb::get, "/chat/sessions/{chatId}/messages",
               [chats](const Request& request) {
                   // The store's result is empty for an unknown chat, so it has to be tested
                   // before it is dereferenced.
                   auto answer = chats->messages(chat_id_of(request));
                   if (!answer) {
                       chat_not_found();
                   }
                   return json_response(*answer);
               });

    router.add(http::verb::get, "/chat/sessions/{chatId}/compositions",
               [chats](const Request& request) {
                   auto answer = chats->compositions(chat_id_of(request));
                   if (!answer) {
                       chat_not_found();
                   }
                   return json_response(*answer);
               });

    router.add(http::verb::get, "/chat/skills", [](const Request&) {
        json skills = json::array();
        // Lists the plain entries only; parameters and presets come with the version route below.
        for (const auto& skill : built_in_skills()) {
            skills.push_back(skill.entry);
        }
        return json_response({{"skills", std::move(skills)}});
    });

    router.add(http::verb::get, "/chat/skills/{skillId}/versions/{versionId}",
               [profiles](const Request& request) {
                   const auto& skill = skill_of(request);
                   const auto& version_id = request.param("versionId");
                   // Runs before the preset lookup, so an outdated version is reported as such and
                   // not as an unavailable preset.
                   require_current_version(skill, version_id);
                   std::optional<json> revision;
                   const auto profile = request.query("profileRevisionId");
                   // An empty query value is treated like a missing one: the answer then describes
                   // the skill without a preset.
                   if (profile && !profile->empty()) {
                       revision = profiles->find(*profile);
                       // A revision is accepted only if it belongs to both this skill and this
                       // version. The emptiness test comes first because the other two read the
                       // revision.
                       if (!revision || (*revision)["skillId"] != skill.id() ||
                           (*revision)["baseVersionId"] != version_id) {
                           throw ApiError(http::status::conflict, "SKILL_PROFILE_UNAVAILABLE",
                                          "This prompt preset is not available for this Skill "
                                          "version.",
                                          {{"profileRevisionId", *profile}});
                       }
                   }
                   return json_response({{"skill", skill_detail(skill, revision)}});
               });

    router.add(http::verb::get, "/chat/skills/{skillId}/profile-revisions",
               [profiles](const Request& request) {
                   const auto& skill = skill_of(request);
                   // The version filter goes to the store as it came, without
                   // require_current_version, so asking for a replaced version raises no conflict
                   // here.
                   return json_response(
                       {{"revisions",
                         profiles->newest_revisions(skill.id(), request.query("baseVersionId"))}});
               });

    router.add(
        http::verb::post, "/chat/skills/{skillId}/profile-revisions",
        [profiles](const Request& request) {
            const auto& skill = skill_of(request);
            // The body is parsed before the version check because the version id is in it, so an
            // incomplete body is refused as invalid even when its version is outdated.
            const auto save = parse_profile_save(skill, request.json());
            require_current_version(skill, save.base_version_id);
            // Yields either the stored revision or a conflict. On a conflict the page gets the id
            // of the current revision, or null when that id is empty.
            auto outcome = profiles->save(save);
            if (auto* conflict = std::get_if<ProfileSaveConflict>(&outcome)) {
                throw ApiError(http::status::conflict, "SKILL_PROFILE_CONFLICT",
                               "This preset was changed elsewhere. Reopen it and save again.",
                               {{"currentRevisionId", conflict->current_revision_id.empty()
                                                          ? json(nullptr)
                                                          : json(conflict->current_revision_id)}});
            }
            return json_response({{"revision", std::get<json>(outcome)}}, http::status::created);
        });

    // The stand-in runs no model, so there is nothing to warm up; the request is taken as done.
    router.add(http::verb::post, "/chat/llm/tool-capability", [](const Request&) {
        // The request's content is not read, so the answer is the same 202 whatever it holds.
        return json_response({{"accepted", true}}, http::status::accepted);
    });
}

} // namespace quillarby::sidecar
