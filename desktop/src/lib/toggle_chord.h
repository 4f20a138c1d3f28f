#pragma once
// Which chord the global toggle-window shortcut gets: from `vx_config.json` at start-up and from
// the overrides that the preferences send through `replace_global_shortcuts`.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

inline constexpr std::string_view kDefaultToggleChord = "Primary+Shift+KeyR";
inline constexpr std::string_view kToggleCommandId = "app.window.toggleVisibility";
inline constexpr std::string_view kShortcutConfigFileName = "vx_config.json";

/// The chord from the text of `vx_config.json` (nothing when the file could not be read):
/// `shortcuts` -> `overrides` -> "app.window.toggleVisibility", first element. The default
/// chord when the file is unreadable, not exactly one JSON value, or a level is missing or no
/// object; no chord (no toggle shortcut) when the entry is present but not a list whose first
/// element is a string. The chord is returned exactly as decoded.
std::optional<std::string> choose_toggle_chord(const std::optional<std::string>& config_text);

/// Command id -> list of chords, as `replace_global_shortcuts` receives them.
using ShortcutOverrides = std::map<std::string, std::vector<std::string>>;

/// The chord from the overrides: the first chord of the toggle entry; no chord when the entry
/// holds an empty list; the default chord when the entry is absent.
std::optional<std::string> toggle_chord_from_overrides(const ShortcutOverrides& overrides);

} // namespace quillarby::desktop
