/*
 * Checks the numbers behind the installer window: what each page shows, how logical sizes become
 * pixels, where the title bar can be dragged and how far the progress bar is filled. The page
 * layout comes from the page index alone. Sizes are kept at 96 dpi and multiplied by a scale
 * derived from the dpi, so the drag test must use the same scale as the drawing. Progress goes
 * from a raw bar position to a whole percentage and from there to a width.
 */
#include "geometry.h"
#include "page_table.h"
#include "progress.h"
#include "scaling.h"

#include <gtest/gtest.h>

namespace quillarby::skin {
namespace {

// One expected layout. The fields missing here, step_rules and places_log_controls, follow from
// the index and are computed in the loop.
struct PageRow {
    int index;
    int height;
    bool back, next, cancel, timer, language, step;
    ProgressHeading heading;
};

TEST(SkinPageTable, EachPageIndexShowsItsButtonsTimerAndLayer) {
    using H = ProgressHeading;
    // The tall 468 layout belongs to the pages with a progress heading, and the timer runs on 4
    // and 9 but not on the incomplete page 6. Index -1 gets the same layout as page 7.
    const PageRow rows[] = {
        {0, 390, false, true, false, false, true, false, H::None},
        {1, 390, true, true, true, false, true, true, H::None},
        {2, 390, true, true, true, false, true, true, H::None},
        {3, 390, true, true, true, false, true, true, H::None},
        {4, 468, false, false, false, true, false, false, H::Installing},
        {5, 390, false, true, false, false, true, false, H::None},
        {6, 468, false, true, true, false, false, false, H::Incomplete},
        {7, 390, false, true, true, false, true, false, H::None},
        {9, 468, false, false, false, true, false, false, H::Uninstalling},
        {-1, 390, false, true, true, false, true, false, H::None},
    };
    for (const PageRow& row : rows) {
        const PageLayout layout = page_layout(row.index);
        // Names the page index in each failure below, as the expectations themselves do not print
        // it.
        SCOPED_TRACE(row.index);
        EXPECT_EQ(layout.inner_height, row.height);
        EXPECT_EQ(layout.back_shown, row.back);
        EXPECT_EQ(layout.next_shown, row.next);
        EXPECT_EQ(layout.cancel_shown, row.cancel);
        EXPECT_EQ(layout.progress_timer, row.timer);
        EXPECT_EQ(layout.language_active, row.language);
        EXPECT_EQ(layout.step_page, row.step);
        EXPECT_EQ(layout.step_rules, row.index == 3);
        EXPECT_EQ(layout.places_log_controls, row.index == 4 || row.index == 9);
        EXPECT_EQ(layout.heading, row.heading);
    }
}

TEST(SkinScaling, RoundsHalfAwayFromZeroAtCommonDpis) {
    EXPECT_FLOAT_EQ(scale_from_dpi(144), 1.5f);
    const float s150 = scale_from_dpi(144);
    EXPECT_EQ(scale_px(600, s150), 900);
    EXPECT_EQ(scale_px(500, s150), 750);
    EXPECT_EQ(scale_px(kCornerDiameter, s150), 12);
    // The logical rectangle is 32, 434, 106, 40, and each member is scaled by itself: 434 * 1.5 =
    // 651 and 106 * 1.5 = 159.
    const LogicalRect c = kCancelRect;
    EXPECT_EQ(scale_px(c.x, s150), 48);
    EXPECT_EQ(scale_px(c.y, s150), 651);
    EXPECT_EQ(scale_px(c.w, s150), 159);
    EXPECT_EQ(scale_px(c.h, s150), 60);

    const float s125 = scale_from_dpi(120);
    EXPECT_EQ(scale_px(106, s125), 133); // 132.5
    // -132.5 goes to -133, mirroring the positive case. Adding a half and rounding down would give
    // -132.
    EXPECT_EQ(scale_px(-106, s125), -133);
    EXPECT_EQ(scale_px(16, s125), 20);
    EXPECT_EQ(scale_px(37, scale_from_dpi(96)), 37);
}

TEST(SkinDragStrip, OnlyTheTitleBarLeftOfTheLanguageButtonsDrags) {
    // The strip covers x below 375 and y below 32, both scaled. At 1.5 the limits are 562.5 and
    // 48, so 561 is inside and 563 outside.
    EXPECT_TRUE(in_drag_strip(374, 31, 1.0f));
    EXPECT_FALSE(in_drag_strip(375, 31, 1.0f));
    EXPECT_FALSE(in_drag_strip(100, 32, 1.0f));
    EXPECT_TRUE(in_drag_strip(561, 47, 1.5f));
    EXPECT_FALSE(in_drag_strip(563, 10, 1.5f));
}

TEST(SkinProgress, PercentFromTheStockBarAndFillWidth) {
    // Both steps cut the fraction: 17250 / 30000 is 57.5%, kept as 57, and 536 * 57 / 100 is
    // 305.52, kept as 305.
    EXPECT_EQ(progress_percent(17250, 0, 30000), 57);
    EXPECT_EQ(progress_fill_width(57), 305);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_EQ(progress_percent(5, 0, 0), 0);
    EXPECT_EQ(progress_percent(40000, 0, 30000), 100);
    EXPECT_EQ(progress_percent(-5, 0, 30000), 0);
    EXPECT_EQ(progress_percent(15, 10, 20), 50);
    // The span is 4294967295, too large for a 32-bit int, so the subtraction has to be done in a
    // wider type.
    EXPECT_EQ(progress_percent(INT32_MAX, INT32_MIN, INT32_MAX), 100);
    EXPECT_EQ(progress_fill_width(100), 536);
    EXPECT_EQ(progress_fill_width(0), 0);
}

} // namespace
} // namespace quillarby::skin
