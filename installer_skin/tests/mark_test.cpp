/*
 * Checks the vector mark and the embedded brand picture as data, without drawing either. The
 * parser turns the mark's path text into calls on a PathSink, and RecordingSink keeps them as
 * figures so that points and counts can be compared. The same parser and sink then run over the
 * built-in text to pin its size, shape and bounds. The picture tests apply the recolour matrix to
 * single pixels and walk the PNG file chunk by chunk.
 */
#include "brand_picture.h"
#include "mark_path.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace quillarby::skin {
namespace {

// Stores what the parser emits, grouped by figure. A curve that arrives before any start opens a
// figure itself, so back() is never called on an empty list, and a close with no figure is
// ignored.
class RecordingSink : public PathSink {
public:
    struct Figure {
        std::vector<std::array<PointF, 4>> segments;
        bool closed = false;
    };
    void start_figure() override { figures.emplace_back(); }
    void add_bezier(PointF p0, PointF c1, PointF c2, PointF p3) override {
        if (figures.empty()) {
            figures.emplace_back();
        }
        figures.back().segments.push_back({p0, c1, c2, p3});
    }
    void close_figure() override {
        if (!figures.empty()) {
            figures.back().closed = true;
        }
    }
    std::vector<Figure> figures;
};

// The tolerance is needed because control points at thirds, such as 16.6667, have no exact float
// value.
void expect_point(PointF actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 0.001f);
    EXPECT_NEAR(actual.y, y, 0.001f);
}

TEST(SkinMarkPathParser, QuadraticBecomesTheEquivalentCubic) {
    using namespace std::string_view_literals;
    // The text ends at its terminating zero.
    for (const std::string_view text :
         {"M10 10Q20 0 30 10Z"sv, "M10,10Q20,0,30,10Z"sv, "M10 10Q20 0 30 10Z\0M1 1Q2 2 3 3Z"sv}) {
        RecordingSink sink;
        // The cubic controls lie two thirds of the way from each end to the quadratic control (20,
        // 0). From (10, 10) that is 10 + 20/3 = 16.6667 and 10 - 20/3 = 3.3333, and from (30, 10)
        // it is 30 - 20/3 = 23.3333. The sv suffix keeps the characters after the embedded zero,
        // so the parser itself has to stop there.
        parse_mark_path_text(text, sink);
        ASSERT_EQ(sink.figures.size(), 1u) << text.size();
        ASSERT_EQ(sink.figures[0].segments.size(), 1u);
        EXPECT_TRUE(sink.figures[0].closed);
        const auto& s = sink.figures[0].segments[0];
        expect_point(s[0], 10.0f, 10.0f);
        expect_point(s[1], 16.6667f, 3.3333f);
        expect_point(s[2], 23.3333f, 3.3333f);
        expect_point(s[3], 30.0f, 10.0f);
    }
}

TEST(SkinMarkPathParser, ClosingReturnsToTheFigureStartAndLowerCaseIsSkipped) {
    RecordingSink sink;
    parse_mark_path_text("M0 0Q5 5 10 0Zq1 2 3 4Q20 20 30 30M7 7Q8 8 9 9", sink);
    // An M opens a figure and a Z does not, so the curve after Z joins the first figure and makes
    // its second segment. The last figure has no Z and stays open.
    ASSERT_EQ(sink.figures.size(), 2u);
    ASSERT_EQ(sink.figures[0].segments.size(), 2u);
    // After Z the next segment starts where the figure began; the lower-case q added nothing.
    expect_point(sink.figures[0].segments[1][0], 0.0f, 0.0f);
    expect_point(sink.figures[0].segments[1][3], 30.0f, 30.0f);
    EXPECT_FALSE(sink.figures[1].closed);
    expect_point(sink.figures[1].segments[0][0], 7.0f, 7.0f);
}

TEST(SkinMarkPathText, HasTheShapeOfTheBuiltInMark) {
    const std::string_view text = mark_path_text();
    // The exact length, together with the 8 figures and 629 segments below, catches a lost or
    // doubled piece of the text that could still parse cleanly.
    EXPECT_EQ(text.size(), 12704u);
    RecordingSink sink;
    parse_mark_path_text(text, sink);
    ASSERT_EQ(sink.figures.size(), 8u);
    std::size_t segments = 0;
    for (const auto& figure : sink.figures) {
        EXPECT_TRUE(figure.closed);
        segments += figure.segments.size();
    }
    EXPECT_EQ(segments, 629u);
    // Upper-case M, Q and Z are the commands allowed here, because the parser skips lower-case
    // ones silently. With no minus sign in the set, no coordinate can be negative.
    for (char c : text) {
        ASSERT_TRUE(c == 'M' || c == 'Q' || c == 'Z' || c == ' ' || c == '.' ||
                    (c >= '0' && c <= '9'))
            << c;
    }
    // Every number read from the text (ends and control points) lies in the documented box.
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    for (const auto& figure : sink.figures) {
        for (const auto& s : figure.segments) {
            // The bounds use the segment ends s[0] and s[3]. The points s[1] and s[2] are cubic
            // controls that the parser computes, not numbers from the text.
            for (const PointF p : {s[0], s[3]}) {
                min_x = std::min(min_x, p.x);
                max_x = std::max(max_x, p.x);
                min_y = std::min(min_y, p.y);
                max_y = std::max(max_y, p.y);
            }
        }
    }
    EXPECT_GE(min_x, 11.6f - 0.01f);
    EXPECT_LE(max_x, 410.5f + 0.01f);
    EXPECT_GE(min_y, 11.6f - 0.01f);
    EXPECT_LE(max_y, 477.5f + 0.01f);
}

TEST(SkinBrandPicture, RecolourKeepsOnlyAlpha) {
    const ColourMatrix m = accent_recolour_matrix();
    // Black contributes nothing through its colour channels, so the accent (255, 106, 36) must
    // come from the other terms of the matrix.
    const auto black = apply_colour_matrix(m, {0, 0, 0, 1});
    EXPECT_FLOAT_EQ(black[0], 1.0f);
    EXPECT_NEAR(black[1] * 255.0f, 106.0f, 0.001f);
    EXPECT_NEAR(black[2] * 255.0f, 36.0f, 0.001f);
    EXPECT_FLOAT_EQ(black[3], 1.0f);
    // Green stays at 106 with alpha 0.5. Had it been derived from alpha it would be 53, so the
    // accent comes from the constant term.
    const auto half = apply_colour_matrix(m, {0.3f, 0.9f, 0.1f, 0.5f});
    EXPECT_NEAR(half[1] * 255.0f, 106.0f, 0.001f);
    EXPECT_FLOAT_EQ(half[3], 0.5f);
    EXPECT_FLOAT_EQ(apply_colour_matrix(m, {1, 1, 1, 0})[3], 0.0f);
    // The destination keeps the crop's proportions.
    EXPECT_NEAR(kPictureCrop.w / kPictureCrop.h, kPictureDestination.w / kPictureDestination.h,
                1e-6);
}

// Reads four bytes, highest first, as PNG stores its integers. The step through uint8_t matters
// where char is signed, since 0x89 would otherwise extend to 0xFFFFFF89 and spoil the higher
// bytes. The caller must make sure that at + 3 is inside the string.
std::uint32_t be32(const std::string& bytes, std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
}

TEST(SkinBrandPicture, EmbeddedPngIsA1024SquareRgbaPicture) {
    std::ifstream in(QUILLARBY_SKIN_PICTURE, std::ios::binary);
    const std::string png{std::istreambuf_iterator<char>(in), {}};
    // A file that cannot be opened gives an empty string and stops here, before any byte is
    // indexed.
    ASSERT_EQ(png.size(), kPictureBytes);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::vector<std::string> chunks;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so the next
    // one starts 12 + length further on. IHDR at 8 holds 13 data bytes, which puts the second
    // chunk at 8 + 25 = 33. The checksums are not compared.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = be32(png, at);
        chunks.push_back(png.substr(at + 4, 4));
        if (chunks.back() == "IHDR") {
            EXPECT_EQ(be32(png, at + 8), 1024u);
            EXPECT_EQ(be32(png, at + 12), 1024u);
            EXPECT_EQ(png[at + 16], 8); // bit depth
            EXPECT_EQ(png[at + 17], 6); // RGBA
            EXPECT_EQ(png[at + 20], 0); // not interlaced
        }
        at += 12 + length;
    }
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front(), "IHDR");
    EXPECT_EQ(chunks.back(), "IEND");
    for (const char* name : {"sRGB", "gAMA", "pHYs", "IDAT"}) {
        EXPECT_NE(std::find(chunks.begin(), chunks.end(), name), chunks.end()) << name;
    }
}

} // namespace
} // namespace quillarby::skin
