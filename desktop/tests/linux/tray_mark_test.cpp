#include "glib_handles.h"
#include "tray_mark.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::linux_host {
namespace {

struct Pixel {
    guchar red, green, blue, alpha;
};

Pixel pixel_at(GdkPixbuf* picture, int x, int y) {
    const guchar* row = gdk_pixbuf_get_pixels(picture) + y * gdk_pixbuf_get_rowstride(picture);
    const guchar* at = row + x * gdk_pixbuf_get_n_channels(picture);
    return {at[0], at[1], at[2], at[3]};
}

TEST(TrayMark, FillsTheMarkInTheBrandOrangeOnATransparentGround) {
    for (const int side : {16, 22, 32, 64}) {
        const auto picture = adopt(render_tray_mark(side));
        ASSERT_TRUE(picture) << side;
        ASSERT_EQ(gdk_pixbuf_get_width(picture.get()), side);
        ASSERT_EQ(gdk_pixbuf_get_height(picture.get()), side);
        ASSERT_TRUE(gdk_pixbuf_get_has_alpha(picture.get()));
        int covered = 0;
        int transparent = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const Pixel p = pixel_at(picture.get(), x, y);
                if (p.alpha == 0) {
                    ++transparent;
                    continue;
                }
                ++covered;
                // Partly covered pixels keep the colour, up to rounding of their small alpha.
                if (p.alpha >= 128) {
                    EXPECT_NEAR(p.red, 255, 2) << side << " at " << x << "," << y;
                    EXPECT_NEAR(p.green, 106, 2) << side << " at " << x << "," << y;
                    EXPECT_NEAR(p.blue, 36, 2) << side << " at " << x << "," << y;
                }
            }
        }
        // A line drawing: some of the square is mark, most of it ground.
        EXPECT_GT(covered, side * side / 10) << side;
        EXPECT_GT(transparent, side * side / 3) << side;
        // The mark leans from the bottom left to the top right: those two corners are ground.
        EXPECT_EQ(pixel_at(picture.get(), 0, 0).alpha, 0) << side;
        EXPECT_EQ(pixel_at(picture.get(), side - 1, side - 1).alpha, 0) << side;
    }
}

TEST(TrayMark, DrawsNothingWithoutASide) {
    EXPECT_EQ(render_tray_mark(0), nullptr);
    EXPECT_EQ(render_tray_mark(-4), nullptr);
}

} // namespace
} // namespace quillarby::desktop::linux_host
