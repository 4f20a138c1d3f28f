/*
 * Checks how the installer's language state is set at start, changed by the title buttons and
 * shown by their accent. The state is two flags, Chinese and traditional. A button press yields a
 * new state together with the script function to run, or nothing when the press must be ignored.
 */
#include "geometry.h"
#include "language.h"

#include <gtest/gtest.h>

namespace quillarby::skin {
namespace {

TEST(SkinLanguage, InitModeSetsTheFlags) {
    struct Row {
        int mode;
        bool chinese;
        bool traditional;
    };
    // Mode 0 alone gives English and mode 2 alone adds the traditional flag. Values outside the
    // known range, such as 3 and -1, fall back to simplified Chinese.
    for (const Row row : {Row{0, false, false}, Row{1, true, false}, Row{2, true, true},
                          Row{3, true, false}, Row{-1, true, false}}) {
        const LanguageState state = language_from_mode(row.mode);
        EXPECT_EQ(state.chinese, row.chinese) << row.mode;
        EXPECT_EQ(state.traditional, row.traditional) << row.mode;
    }
}

TEST(SkinLanguage, ButtonsSwitchAndLeaveTraditionalForGood) {
    // Both buttons return the traditional flag cleared, so after a press the traditional form
    // cannot be reached again through them.
    const auto zh = press_language_button(ID_TITLE_LANG_ZH, 0, true);
    ASSERT_TRUE(zh);
    EXPECT_TRUE(zh->state.chinese);
    EXPECT_FALSE(zh->state.traditional);
    EXPECT_EQ(zh->run, ScriptFunction::Chinese);

    const auto en = press_language_button(ID_TITLE_LANG_EN, 2, true);
    ASSERT_TRUE(en);
    EXPECT_FALSE(en->state.chinese);
    EXPECT_FALSE(en->state.traditional);
    EXPECT_EQ(en->run, ScriptFunction::English);
}

TEST(SkinLanguage, ButtonsDoNothingOnProgressPagesOrWithoutCallbacks) {
    // These are the page indexes whose layout marks the language buttons inactive.
    for (int page : {4, 6, 9}) {
        EXPECT_FALSE(press_language_button(ID_TITLE_LANG_ZH, page, true)) << page;
        EXPECT_FALSE(press_language_button(ID_TITLE_LANG_EN, page, true)) << page;
    }
    // The last argument says whether the callbacks are available. Without them a press gives no
    // new state either, so the flags cannot change without the script being told.
    EXPECT_FALSE(press_language_button(ID_TITLE_LANG_ZH, 0, false));
    EXPECT_FALSE(press_language_button(ID_TITLE_CLOSE, 0, true));
    EXPECT_TRUE(press_language_button(ID_TITLE_LANG_ZH, 7, true));
}

TEST(SkinLanguage, OnlyTheActiveLanguageButtonIsAccented) {
    EXPECT_TRUE(title_button_is_active(ID_TITLE_LANG_ZH, true));
    EXPECT_FALSE(title_button_is_active(ID_TITLE_LANG_EN, true));
    EXPECT_TRUE(title_button_is_active(ID_TITLE_LANG_EN, false));
    EXPECT_FALSE(title_button_is_active(ID_TITLE_LANG_ZH, false));
    // Buttons that are not for a language stay unaccented in both languages.
    for (bool chinese : {false, true}) {
        EXPECT_FALSE(title_button_is_active(ID_TITLE_MINIMIZE, chinese));
        EXPECT_FALSE(title_button_is_active(ID_TITLE_CLOSE, chinese));
    }
}

} // namespace
} // namespace quillarby::skin
