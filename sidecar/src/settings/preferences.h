#pragma once
// The user preferences behind /settings/preferences: checking a save's body, merging it into the
// stored document and building the answer the pages read. Pure functions; storage is elsewhere.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

/// What a save asks of the stored AI key.
struct ApiKeyChange {
    enum class Kind { Keep, Delete, Set };
    Kind kind = Kind::Keep;
    std::string value; // the trimmed key when kind is Set
};

struct PreferencesSave {
    /// The six sections without the key, ready to merge into the stored document.
    nlohmann::json sections;
    ApiKeyChange api_key;
};

/// Checks a PUT body; every problem becomes one issue of a ValidationError (422, detail list).
PreferencesSave parse_preferences_save(const nlohmann::json& body);

/// The stored document with the saved sections laid over it, field by field.
nlohmann::json merge_preferences(nlohmann::json stored, const nlohmann::json& sections);

/// The stored AI key as the answer reports it.
struct ApiKeyState {
    std::optional<std::string> value;
    /// A deletion was asked for but the stored credential could not be removed yet: the key is
    /// disabled and reported as not configured.
    bool deletion_pending = false;
};

/// The GET answer for a stored document and the stored key.
nlohmann::json preferences_view(const nlohmann::json& stored, const ApiKeyState& key);

/// The text shown in place of a key: never more than its last four characters.
std::string mask_api_key(std::string_view key);

} // namespace quillarby::sidecar
