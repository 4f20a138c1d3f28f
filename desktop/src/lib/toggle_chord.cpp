/*
 * Picks the chord of the toggle shortcut from the configuration text or from decoded overrides. In
 * both, a missing entry means the default chord, while an entry without a usable first chord
 * returns nothing and so switches the shortcut off.
 */
#include "toggle_chord.h"

#include "json_document.h"

namespace quillarby::desktop {

std::optional<std::string> choose_toggle_chord(const std::optional<std::string>& config_text) {
    const std::string fallback(kDefaultToggleChord);
    if (!config_text) {
        return fallback;
    }
    const auto document = parse_json_document(*config_text);
    if (!document || !document->is_object()) {
        return fallback;
    }
    const auto shortcuts = document->find("shortcuts");
    if (shortcuts == document->end() || !shortcuts->is_object()) {
        return fallback;
    }
    const auto overrides = shortcuts->find("overrides");
    if (overrides == shortcuts->end() || !overrides->is_object()) {
        return fallback;
    }
    const auto entry = overrides->find(kToggleCommandId);
    if (entry == overrides->end()) {
        return fallback;
    }
    // The entry ["F5", "F6"] gives "F5"; an empty list, null, a plain "F5" or [5] falls through to
    // no chord, not to the default.
    if (entry->is_array() && !entry->empty() && entry->front().is_string()) {
        return entry->front().get<std::string>();
    }
    return std::nullopt;
}

std::optional<std::string> toggle_chord_from_overrides(const ShortcutOverrides& overrides) {
    const auto entry = overrides.find(std::string(kToggleCommandId));
    if (entry == overrides.end()) {
        return std::string(kDefaultToggleChord);
    }
    if (entry->second.empty()) {
        return std::nullopt;
    }
    return entry->second.front();
}

} // namespace quillarby::desktop
