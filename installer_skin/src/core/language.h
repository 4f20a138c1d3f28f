#pragma once
// The three interface languages and the title-bar language switch.

#include <optional>

namespace quillarby::skin {

struct LanguageState {
    bool chinese = false;     // Chinese UI flag: Simplified or Traditional
    bool traditional = false; // only ever set by Init's language mode 2
};

// Init's language mode: 0 English, 2 Traditional Chinese, any other value Simplified Chinese.
LanguageState language_from_mode(int mode);

enum class ScriptFunction { Chinese, English };

struct LanguageSwitch {
    LanguageState state;
    ScriptFunction run; // the script function the skin then runs
};

// The effect of pressing a language button (ID_TITLE_LANG_ZH or ID_TITLE_LANG_EN); nothing on
// the progress pages, without the installer's callback block, or for any other id.
std::optional<LanguageSwitch> press_language_button(int button_id, int page_index, bool has_extra);

// The title button drawn in the accent colour: the button of the active language.
bool title_button_is_active(int button_id, bool chinese);

} // namespace quillarby::skin
