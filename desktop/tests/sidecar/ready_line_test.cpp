#include "sidecar/ready_line.h"
#include "sidecar/utf8_text.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::sidecar {
namespace {

TEST(ReadyLineTest, AcceptsOnlyLinesWithTheMarkerAPortAndAToken) {
    struct Case {
        const char* line;
        std::optional<SidecarEndpoint> expected;
    };
    const Case cases[] = {
        {"VX_SIDECAR_READY port=4100 token=abc", SidecarEndpoint{4100, "abc"}},
        {"VX_SIDECAR_READY token=abc port=4100", SidecarEndpoint{4100, "abc"}},
        {"  \t VX_SIDECAR_READY   port=1\ttoken=t  \r", SidecarEndpoint{1, "t"}},
        // Unicode white space (U+3000, U+00A0, U+2029) separates fields and is trimmed.
        {"\xE3\x80\x80VX_SIDECAR_READY\xC2\xA0port=7 token=x\xE2\x80\xA9", SidecarEndpoint{7, "x"}},
        {"VX_SIDECAR_READY port=+0065535 token=", SidecarEndpoint{65535, ""}},
        {"VX_SIDECAR_READY port=1 token=a version=2 token=b port=2", SidecarEndpoint{2, "b"}},
        {"VX_SIDECAR_READY port=65536 token=a", std::nullopt},
        {"VX_SIDECAR_READY port=1 token=a port=x", std::nullopt},
        {"VX_SIDECAR_READY port=-1 token=a", std::nullopt},
        {"VX_SIDECAR_READY port=+ token=a", std::nullopt},
        {"VX_SIDECAR_READY port= token=a", std::nullopt},
        {"VX_SIDECAR_READY port=1", std::nullopt},
        {"VX_SIDECAR_READY token=a", std::nullopt},
        {"vx_sidecar_ready port=1 token=a", std::nullopt},
        {"VX_SIDECAR_READYport=1 token=a", std::nullopt},
        {"ready VX_SIDECAR_READY port=1 token=a", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_ready_line(c.line), c.expected) << c.line;
    }
}

TEST(Utf8TextTest, InvalidSequencesBecomeReplacementCharacters) {
    // A lone continuation byte, a truncated three-byte sequence, an overlong lead, a surrogate.
    EXPECT_EQ(decode_utf8_lossy("a\x80"
                                "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(decode_utf8_lossy("\xE2\x82"
                                "x"),
              "\xEF\xBF\xBD"
              "x");
    EXPECT_EQ(decode_utf8_lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(decode_utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(decode_utf8_lossy("\xE2\x82\xAC \xF0\x9F\x8E\xB5"), "\xE2\x82\xAC \xF0\x9F\x8E\xB5");
}

TEST(Utf8TextTest, Utf16UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(utf16_to_utf8_lossy(u"a\u00E9\u20AC\U0001F3B5"),
              "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    EXPECT_EQ(utf16_to_utf8_lossy(std::u16string{u'x', char16_t(0xD800), u'y', char16_t(0xDC00)}),
              "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST(Utf8TextTest, LinesSplitAtLineFeeds) {
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(split_lines("a\r\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(split_lines("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(split_lines("a\rb"), (Lines{"a\rb"}));
    EXPECT_EQ(split_lines(""), Lines{});
}

} // namespace
} // namespace quillarby::desktop::sidecar
