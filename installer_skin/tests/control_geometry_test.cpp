/*
 * Checks the pixel results and colour choices used to draw the skin's buttons and check boxes,
 * without opening a window. Control sizes go in as device pixels, while the separate scale
 * argument enlarges the strokes and the box drawn inside them. The functions take plain arguments
 * and the tests share no state, so each expected number can be worked out by hand from its call.
 */
#include "colours.h"
#include "control_geometry.h"
#include "geometry.h"

#include <gtest/gtest.h>

namespace quillarby::skin {
namespace {

TEST(SkinButtonGeometry, PillHalfCirclesAreInsetByOnePixel) {
    // Each circle is 40 - 2 = 38 across. The right one starts at 112 - 1 - 38 = 73 and so ends at
    // 111, one pixel inside the edge.
    const PillArcs arcs = pill_arcs(112, 40);
    EXPECT_FLOAT_EQ(arcs.left.x, 1.0f);
    EXPECT_FLOAT_EQ(arcs.left.y, 1.0f);
    EXPECT_FLOAT_EQ(arcs.left.w, 38.0f);
    EXPECT_FLOAT_EQ(arcs.left.h, 38.0f);
    EXPECT_FLOAT_EQ(arcs.right.x, 73.0f);
    EXPECT_FLOAT_EQ(arcs.right.x + arcs.right.w, 111.0f);
}

TEST(SkinButtonGeometry, TitleGlyphsScaleWithTheWindow) {
    // At scale 1.5 the stroke is 12 * 1.5 = 18 long. It lies at half the height, 47 / 2 = 23.5,
    // which is not rounded to a whole pixel.
    const auto minimise = title_glyph(ID_TITLE_MINIMIZE, 69, 47, 1.5f);
    ASSERT_TRUE(minimise);
    ASSERT_EQ(minimise->count, 1);
    EXPECT_FLOAT_EQ(minimise->lines[0].to.x - minimise->lines[0].from.x, 18.0f);
    EXPECT_FLOAT_EQ(minimise->lines[0].from.y, 23.5f);

    const auto close = title_glyph(ID_TITLE_CLOSE, 69, 47, 1.5f);
    ASSERT_TRUE(close);
    ASSERT_EQ(close->count, 2);
    // Walks the whole lines array, not just the first count entries, so an unused slot would fail
    // here. Each stroke spans 6 * 1.5 = 9 both ways.
    for (const LineF& line : close->lines) {
        EXPECT_FLOAT_EQ(std::abs(line.to.x - line.from.x), 9.0f);
        EXPECT_FLOAT_EQ(std::abs(line.to.y - line.from.y), 9.0f);
    }
    // An id without a glyph gives an empty result, so callers must test it before reading the
    // lines.
    EXPECT_FALSE(title_glyph(ID_TITLE_LANG_EN, 69, 47, 1.5f));
}

TEST(SkinButtonGeometry, ColoursByKindAndState) {
    const auto disabled = button_colours(ButtonKind::Primary, false, kIdNext, false);
    EXPECT_EQ(disabled.fill, colours::kPrimaryDisabled);
    EXPECT_EQ(disabled.text, colours::kBlack);
    EXPECT_EQ(button_colours(ButtonKind::Primary, true, kIdNext, false).fill, colours::kAccent);

    const auto secondary = button_colours(ButtonKind::Secondary, true, kIdBack, false);
    // No fill is an empty value, not a background colour, so the outline is what marks this kind
    // of button.
    EXPECT_FALSE(secondary.fill);
    EXPECT_EQ(secondary.outline, colours::kSecondaryOutline);
    EXPECT_EQ(secondary.text, colours::kLightText);

    // The last argument says whether Chinese is active. It accents the matching language button
    // and leaves the close button unchanged.
    EXPECT_EQ(button_colours(ButtonKind::Title, true, ID_TITLE_LANG_ZH, true).text,
              colours::kAccent);
    EXPECT_EQ(button_colours(ButtonKind::Title, true, ID_TITLE_LANG_EN, true).text,
              colours::kLightText);
    EXPECT_EQ(button_colours(ButtonKind::Title, true, ID_TITLE_CLOSE, true).text,
              colours::kLightText);
    EXPECT_FALSE(button_colours(ButtonKind::Title, true, ID_TITLE_CLOSE, true).outline);
}

TEST(SkinCheckBoxGeometry, BoxIsCentredAndScaled) {
    // The box sits at (20 - 16) / 2 = 2. The dot is 8 wide and 4 in from the box edge, so its y is
    // 2 + 4 = 6. The text takes the rest of the width: 27 + 173 = 200.
    const CheckBoxGeometry at1 = check_box_geometry(200, 20, 1.0f);
    EXPECT_EQ(at1.box, 16);
    EXPECT_EQ(at1.y0, 2);
    EXPECT_FLOAT_EQ(at1.outline.w, 15.0f);
    EXPECT_FLOAT_EQ(at1.text.x, 27.0f);
    EXPECT_FLOAT_EQ(at1.text.w, 173.0f);
    EXPECT_FLOAT_EQ(at1.radio_dot.x, 4.0f);
    EXPECT_FLOAT_EQ(at1.radio_dot.y, 6.0f);
    EXPECT_FLOAT_EQ(at1.radio_dot.w, 8.0f);
    EXPECT_FLOAT_EQ(at1.tick[0].from.y, 10.0f);
    EXPECT_FLOAT_EQ(at1.tick[1].to.x, 13.0f);

    // The box grows to 16 * 1.25 = 20, and its top, (25 - 20) / 2 = 2.5, is cut to 2.
    const CheckBoxGeometry at125 = check_box_geometry(250, 25, 1.25f);
    EXPECT_EQ(at125.box, 20);
    EXPECT_EQ(at125.y0, 2);
    EXPECT_FLOAT_EQ(at125.tick_width, 2.25f);
    EXPECT_EQ(at125.focus_left, 29);

    // A control lower than its box truncates toward zero.
    EXPECT_EQ(check_box_geometry(100, 13, 1.0f).y0, -1);
}

} // namespace
} // namespace quillarby::skin
