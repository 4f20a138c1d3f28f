/*
 * Maps Init's mode and title-bar button presses to a language state, and tells which language
 * button is active.
 */
#include "language.h"

#include "geometry.h"
#include "page_table.h"

namespace quillarby::skin {

LanguageState language_from_mode(int mode) {
    // Mode 0 gives {false, false}, 1 gives {true, false} and 2 gives {true, true}.
    return {mode != 0, mode == 2};
}

std::optional<LanguageSwitch> press_language_button(int button_id, int page_index, bool has_extra) {
    if (!page_layout(page_index).language_active || !has_extra) {
        return std::nullopt;
    }
    if (button_id == ID_TITLE_LANG_ZH) {
        // Clears the traditional flag, so pressing this button while in Traditional Chinese
        // switches to Simplified.
        return LanguageSwitch{{true, false}, ScriptFunction::Chinese};
    }
    if (button_id == ID_TITLE_LANG_EN) {
        return LanguageSwitch{{false, false}, ScriptFunction::English};
    }
    return std::nullopt;
}

bool title_button_is_active(int button_id, bool chinese) {
    return (button_id == ID_TITLE_LANG_ZH && chinese) ||
           (button_id == ID_TITLE_LANG_EN && !chinese);
}

} // namespace quillarby::skin
