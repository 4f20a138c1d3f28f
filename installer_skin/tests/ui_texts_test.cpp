/*
 * Checks which text the installer paints and which font family it is drawn in. Texts are looked up
 * in English or simplified Chinese. The traditional form is a later step in text_to_draw, which
 * swaps a simplified text for its twin by exact match. A text without a twin passes through
 * unchanged, so a reworded simplified text needs its twin entry changed with it.
 */
#include "ui_texts.h"

#include <gtest/gtest.h>

namespace quillarby::skin {
namespace {

TEST(SkinUiTexts, TraditionalFlagDrawsTheTwinOfSimplifiedTextsOnly) {
    EXPECT_EQ(text_to_draw(ui_text(UiText::WindowTitle, true), true), u"Quillarby 安裝程式");
    EXPECT_EQ(text_to_draw(ui_text(UiText::WindowTitle, true), false), u"Quillarby 安装程序");
    // English has no twin, so the traditional flag has no effect on it.
    EXPECT_EQ(text_to_draw(ui_text(UiText::WindowTitle, false), true), u"Quillarby Setup");
    EXPECT_EQ(text_to_draw(status_text(ProgressHeading::Incomplete, true), true),
              u"檢視詳細日誌後關閉安裝程式");
    EXPECT_EQ(text_to_draw(heading_text(ProgressHeading::Uninstalling, true), true),
              u"正在卸載 Quillarby");
    // Only an exact match is replaced.
    EXPECT_EQ(traditional_twin(u"安装未完成!"), u"安装未完成!");
    EXPECT_EQ(traditional_twin(u"安装未完成"), u"安裝未完成");
}

TEST(SkinUiTexts, EveryPaintedChineseTextHasATwin) {
    for (auto h : {ProgressHeading::Installing, ProgressHeading::Incomplete,
                   ProgressHeading::Uninstalling}) {
        // A missing twin returns the input itself, so being different proves that an entry exists.
        EXPECT_NE(traditional_twin(heading_text(h, true)), heading_text(h, true));
        EXPECT_NE(traditional_twin(status_text(h, true)), status_text(h, true));
        EXPECT_EQ(heading_text(h, false).find(u'\u5B89'), std::u16string_view::npos);
    }
    EXPECT_NE(traditional_twin(ui_text(UiText::Subtitle, true)), ui_text(UiText::Subtitle, true));
    // Without a heading the text is empty, even in Chinese.
    EXPECT_TRUE(heading_text(ProgressHeading::None, true).empty());
}

TEST(SkinUiTexts, FormattedLabels) {
    EXPECT_EQ(version_label(u"1.4.0-beta.3"), u"v1.4.0-beta.3 \u00B7 Windows x64");
    EXPECT_EQ(step_counter_text(2), u"02 / 03");
    EXPECT_EQ(percentage_text(57), u"57%");
}

TEST(SkinUiTexts, FamilyFollowsCjkContentThenMono) {
    EXPECT_EQ(family_for_text(u"Quillarby Setup", false), kFamilyLatin);
    EXPECT_EQ(family_for_text(u"02 / 03", true), kFamilyMono);
    // The CJK check comes before the mono flag, so a version label with Chinese characters leaves
    // the mono family.
    EXPECT_EQ(family_for_text(version_label(u"1.0 \u6D4B\u8BD5"), true), kFamilyCjk);
    // U+2E80 is the first character counted as CJK, and the one just below it still gets the Latin
    // family.
    EXPECT_EQ(family_for_text(u"\u2E7F", false), kFamilyLatin);
    EXPECT_EQ(family_for_text(u"\u2E80", false), kFamilyCjk);
    // Here the mono flag wins over the Chinese one, the reverse of the order in family_for_text.
    EXPECT_EQ(family_for_font(true, true), kFamilyMono);
    EXPECT_EQ(family_for_font(false, true), kFamilyCjk);
    EXPECT_EQ(family_for_font(false, false), kFamilyLatin);
}

} // namespace
} // namespace quillarby::skin
