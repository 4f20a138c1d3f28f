/*
 * Checks a preferences save, merges it into the stored document and builds the view that is
 * answered. parse_preferences_save runs the section checks through one Checker, which gathers the
 * issues and throws them together at the end, so a partly valid save is never returned.
 * merge_preferences then lays the checked sections over the stored ones, and preferences_view
 * fills defaults while reading. The API key travels apart from the sections: as an ApiKeyChange on
 * the way in and as a mask on the way out.
 */
#include "settings/preferences.h"

#include "http/validation.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// A save must carry all of these sections; a missing one is an issue, even if nothing in it
// changed.
constexpr std::array kSections = {"api", "bridge", "plugins", "audio", "pet", "shortcuts"};
constexpr std::array kInstrumentTargets = {"if-needed", "new-track", "selected-track"};
// Shown when the stored rate is missing, out of range or zero.
constexpr int kDefaultSampleRate = 48000;

// Goes on after a failed check so that one answer can name several bad fields. A failed field is
// just not copied, so a caller must finish with throw_if_failed before using the output.
class Checker {
public:
    void fail(std::string msg, json loc, std::string type) {
        issues_.push_back({std::move(msg), std::move(loc), std::move(type)});
    }

    /// The member as an object, or nullptr (with an issue) when it is missing or not an object.
    const json* object(const json& parent, const char* key, const json& loc) {
        const auto found = parent.find(key);
        if (found == parent.end()) {
            fail("Field required", loc, "missing");
            return nullptr;
        }
        if (!found->is_object()) {
            fail("Input should be a valid dictionary", loc, "dict_type");
            return nullptr;
        }
        // The pointer refers into the parent document, so it is valid only while that document
        // lives unchanged.
        return &*found;
    }

    /// Copies a field that is present into `out` when it has the right type; a missing field is
    /// kept from the stored preferences.
    template <class Test>
    void field(const json& section, const char* key, const json& section_loc, json& out, Test test,
               const char* msg, const char* type) {
        const auto found = section.find(key);
        if (found == section.end())
            return;
        // A field sent as null counts as present and has to pass the test; only an absent key is
        // skipped.
        if (!test(*found)) {
            // The section's location is copied because the caller uses it again for its other
            // fields.
            json loc = section_loc;
            loc.push_back(key);
            fail(msg, std::move(loc), type);
            return;
        }
        out[key] = *found;
    }

    void string_field(const json& section, const char* key, const json& loc, json& out) {
        field(
            section, key, loc, out, [](const json& v) { return v.is_string(); },
            "Input should be a valid string", "string_type");
    }
    void bool_field(const json& section, const char* key, const json& loc, json& out) {
        field(
            section, key, loc, out, [](const json& v) { return v.is_boolean(); },
            "Input should be a valid boolean", "bool_type");
    }

    void throw_if_failed() const {
        if (!issues_.empty())
            throw ValidationError(issues_);
    }

private:
    std::vector<ValidationIssue> issues_;
};

// Builds the path of an issue from the request body down: loc_of({"pet", "memory"}) gives ["body",
// "pet", "memory"].
json loc_of(std::initializer_list<const char*> parts) {
    json loc = json::array({"body"});
    for (const char* part : parts)
        loc.push_back(part);
    return loc;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    // A character other than white space exists by now, so this search cannot fail. For " ab "
    // first is 1 and last is 2, which keeps 2 characters.
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// An empty list passes, while an empty chord inside a list does not. The type is tested before
// get_ref, which throws on a value that is not a string.
bool is_chord_list(const json& value) {
    if (!value.is_array())
        return false;
    for (const auto& chord : value) {
        if (!chord.is_string() || chord.get_ref<const std::string&>().empty())
            return false;
    }
    return true;
}

void check_api(Checker& check, const json& api, json& out, ApiKeyChange& key) {
    const json loc = loc_of({"api"});
    check.string_field(api, "apiBase", loc, out);
    check.string_field(api, "model", loc, out);
    check.bool_field(api, "streamResponse", loc, out);
    check.bool_field(api, "showTokenUsage", loc, out);
    // The key is never copied into the section, so it does not reach the merged preferences. An
    // absent key leaves the change as the caller initialised it, and null asks for deletion.
    const auto found = api.find("apiKey");
    if (found == api.end())
        return;
    if (found->is_null()) {
        key.kind = ApiKeyChange::Kind::Delete;
    } else if (found->is_string()) {
        // A blank key means "keep the stored one", as the preferences panel sends no key then.
        key.value = trimmed(found->get_ref<const std::string&>());
        // Text of only spaces trims to nothing and becomes Keep, while " k1 " becomes Set with the
        // value "k1".
        key.kind = key.value.empty() ? ApiKeyChange::Kind::Keep : ApiKeyChange::Kind::Set;
    } else {
        check.fail("Input should be a valid string", loc_of({"api", "apiKey"}), "string_type");
    }
}

void check_plugins(Checker& check, const json& plugins, json& out) {
    out = plugins; // fields added by the plug-in settings are kept as sent
    if (const auto target = plugins.find("instrumentTarget"); target != plugins.end()) {
        // The string test must come first because get_ref throws on other types. Comparing with a
        // std::string makes the search compare text, not pointers.
        const bool known =
            target->is_string() &&
            std::find(kInstrumentTargets.begin(), kInstrumentTargets.end(),
                      target->get_ref<const std::string&>()) != kInstrumentTargets.end();
        if (!known) {
            check.fail("Input should be 'if-needed', 'new-track' or 'selected-track'",
                       loc_of({"plugins", "instrumentTarget"}), "enum");
            out.erase("instrumentTarget");
        }
    }
    // Only the type is tested here, since the value was already copied with the whole section.
    if (const auto hide = plugins.find("hideOfflineHardware");
        hide != plugins.end() && !hide->is_boolean()) {
        check.fail("Input should be a valid boolean", loc_of({"plugins", "hideOfflineHardware"}),
                   "bool_type");
    }
}

/// A whole number from 0 to the largest int: an unsigned number past it is refused, never cut.
bool is_sample_rate(const json& value) {
    // The JSON parser stores whole numbers without a minus sign as unsigned. Comparing in that
    // type, before any narrowing, refuses 4294967296, which could otherwise turn into 0 as an int.
    if (value.is_number_unsigned())
        return value.get<json::number_unsigned_t>() <=
               static_cast<json::number_unsigned_t>(std::numeric_limits<int>::max());
    // This branch handles signed values, so -1 is refused here. A number such as 48000.0 is stored
    // as floating point and fails the integer test.
    return value.is_number_integer() && value.get<json::number_integer_t>() >= 0 &&
           value.get<json::number_integer_t>() <= std::numeric_limits<int>::max();
}

void check_audio(Checker& check, const json& audio, json& out) {
    const json loc = loc_of({"audio"});
    // Zero is accepted and stored; preferences_view then shows the default rate for it.
    check.field(
        audio, "sampleRate", loc, out, [](const json& v) { return is_sample_rate(v); },
        "Input should be a non-negative integer of at most 2147483647", "int_type");
    check.string_field(audio, "inputDevice", loc, out);
    check.string_field(audio, "outputDevice", loc, out);
}

void check_pet(Checker& check, const json& pet, json& out) {
    const auto memory = pet.find("memory");
    // Without memory the section stays empty, so the merge leaves what is stored for pet
    // untouched.
    if (memory == pet.end())
        return;
    const json loc = loc_of({"pet", "memory"});
    if (!memory->is_object()) {
        check.fail("Input should be a valid dictionary", loc, "dict_type");
        return;
    }
    json memory_out = json::object();
    for (const char* key : {"nickname", "vxCallName", "relationship", "preferences"}) {
        check.string_field(*memory, key, loc, memory_out);
    }
    out["memory"] = std::move(memory_out);
}

void check_shortcuts(Checker& check, const json& shortcuts, json& out) {
    // The order of the tests matters: the value is read only once it is known to exist and to be
    // an integer. The number 1.0 is refused, being floating point.
    if (const auto version = shortcuts.find("version"); version == shortcuts.end() ||
                                                        !version->is_number_integer() ||
                                                        version->get<long long>() != 1) {
        check.fail("Input should be 1", loc_of({"shortcuts", "version"}), "literal_error");
    }
    const auto overrides = shortcuts.find("overrides");
    if (overrides == shortcuts.end() || !overrides->is_object()) {
        check.fail("Input should be a valid dictionary", loc_of({"shortcuts", "overrides"}),
                   "dict_type");
        return;
    }
    // The loop does not stop at the first bad entry, and each issue's location ends with the
    // shortcut's id.
    for (const auto& [id, chords] : overrides->items()) {
        if (!is_chord_list(chords)) {
            json loc = loc_of({"shortcuts", "overrides"});
            loc.push_back(id);
            check.fail("Input should be a list of chords", std::move(loc), "list_type");
        }
    }
    // The section is rebuilt from its two known fields, so anything else sent with it is dropped.
    // A version other than 1 has already been recorded as an issue.
    out = {{"version", 1}, {"overrides", *overrides}};
}

// Returns a copy, and an empty object when the section is missing or of another type, so callers
// can look up keys without checking first.
json section_or_empty(const json& document, const char* key) {
    const auto found = document.find(key);
    return found != document.end() && found->is_object() ? *found : json::object();
}

template <class T> T value_or(const json& section, const char* key, T fallback) {
    const auto found = section.find(key);
    if (found == section.end())
        return fallback;
    // A stored value of the wrong type reads as the fallback, so one bad field does not keep the
    // view from being built.
    try {
        return found->get<T>();
    } catch (const json::exception&) {
        return fallback;
    }
}

} // namespace

PreferencesSave parse_preferences_save(const json& body) {
    // This comes first because the section lookups below expect an object.
    require_object(body);
    Checker check;
    PreferencesSave save{json::object(), {}};
    for (const char* name : kSections) {
        const json* section = check.object(body, name, loc_of({name}));
        if (section == nullptr)
            continue;
        json out = json::object();
        // The view makes the comparisons below compare text; comparing the plain pointers with
        // literals would compare addresses.
        const std::string_view key = name;
        if (key == "api")
            check_api(check, *section, out, save.api_key);
        if (key == "bridge")
            check.string_field(*section, "bridgeDir", loc_of({"bridge"}), out);
        if (key == "plugins")
            check_plugins(check, *section, out);
        if (key == "audio")
            check_audio(check, *section, out);
        if (key == "pet")
            check_pet(check, *section, out);
        if (key == "shortcuts")
            check_shortcuts(check, *section, out);
        save.sections[name] = std::move(out);
    }
    // No section is handed out before this point, so the save holds only values that passed their
    // checks.
    check.throw_if_failed();
    return save;
}

json merge_preferences(json stored, const json& sections) {
    // Covers a first save, when nothing usable is stored yet.
    if (!stored.is_object())
        stored = json::object();
    for (const auto& [name, section] : sections.items()) {
        if (name == "shortcuts" || name == "plugins") {
            stored[name] = section; // replaced whole: an override removed is gone
            continue;
        }
        // Fields that were not sent keep their stored values: stored {sampleRate: 44100,
        // inputDevice: "a"} with {sampleRate: 48000} sent gives {sampleRate: 48000, inputDevice:
        // "a"}. The merge is one level deep, so a nested object is replaced as a single value.
        json merged = section_or_empty(stored, name.c_str());
        for (const auto& [key, value] : section.items())
            merged[key] = value;
        stored[name] = std::move(merged);
    }
    return stored;
}

// The eight stars are a fixed count and do not show the key's length. "abcdefghijkl" becomes
// "********ijkl", while a key of 8 characters or fewer shows none of them, since the last four
// would be half of it or more.
std::string mask_api_key(std::string_view key) {
    if (key.size() <= 8)
        return std::string(8, '*');
    return std::string(8, '*') + std::string(key.substr(key.size() - 4));
}

json preferences_view(const json& stored, const ApiKeyState& key) {
    const json api = section_or_empty(stored, "api");
    const json bridge = section_or_empty(stored, "bridge");
    const json audio = section_or_empty(stored, "audio");
    const auto stored_rate = audio.find("sampleRate");
    // A rate stored before the range check could be past an int: read it as unset.
    const int sample_rate =
        stored_rate != audio.end() && is_sample_rate(*stored_rate) ? stored_rate->get<int>() : 0;
    // While a deletion is pending the key is reported as not configured and its mask is empty,
    // even if a value is still held. The bridge values describe no deployment;
    // BridgeDeployment::describe can overlay a recorded one on this section.
    json view = {
        {"api",
         {{"apiBase", value_or<std::string>(api, "apiBase", "")},
          {"model", value_or<std::string>(api, "model", "")},
          {"streamResponse", value_or<bool>(api, "streamResponse", true)},
          {"showTokenUsage", value_or<bool>(api, "showTokenUsage", true)},
          {"apiKeyConfigured", key.value.has_value() && !key.deletion_pending},
          {"apiKeyMask",
           key.value && !key.deletion_pending ? mask_api_key(*key.value) : std::string()},
          {"apiKeyDeletionPending", key.deletion_pending}}},
        // The stand-in has no REAPER Bridge to deploy or talk to.
        {"bridge",
         {{"bridgeDir", value_or<std::string>(bridge, "bridgeDir", "")},
          {"state", "not_installed"},
          {"installed", false},
          {"runningVersion", ""},
          {"availableVersion", ""}}},
        {"audio",
         {{"sampleRate", sample_rate > 0 ? sample_rate : kDefaultSampleRate},
          {"inputDevice", value_or<std::string>(audio, "inputDevice", "")},
          {"outputDevice", value_or<std::string>(audio, "outputDevice", "")}}},
    };
    // These sections have no defaults: they appear as stored, and are left out when nothing was
    // stored.
    for (const char* optional : {"plugins", "pet", "shortcuts"}) {
        if (stored.contains(optional))
            view[optional] = stored[optional];
    }
    return view;
}

} // namespace quillarby::sidecar
