/*
 * Checks the text helpers against exact bytes: lossy decoding from UTF-8 and UTF-16, trimming,
 * splitting into fields and lines, and shortening for messages. Most tests walk a table of input
 * and expected output. Non-ASCII text is spelled as byte escapes, so the cases can also hold
 * ill-formed sequences, which the helpers must keep or replace but never fail on.
 */
#include "utf8_text.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

// U+FFFD, the replacement character, in UTF-8.
const std::string replacement = "\xEF\xBF\xBD";
// U+3000, the ideographic space.
const std::string ideographic_space = "\xE3\x80\x80";

// One replacement stands for the longest run that could still have begun a valid sequence. E2 82
// is such a beginning and gives one. ED may not be followed by A0, so in ED A0 80 each byte fails
// on its own and gives three; F4 90 80 80 gives four for the same reason.
TEST(Utf8TextTest, LossyDecodingReplacesEachMaximalInvalidPartOnce) {
    const std::string r = replacement;
    const std::pair<std::string, std::string> cases[] = {
        {"plain /assets/a.js", "plain /assets/a.js"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
        {"\xE2\x82\xAC \xF0\x9F\x8E\xB5", "\xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"a\x80z", "a" + r + "z"},           // lone continuation byte
        {"\xC0\xAF", r + r},                 // overlong lead
        {"\xE2\x82", r},                     // truncated at the end
        {"\xE2\x82z", r + "z"},              // truncated before ASCII
        {"\xED\xA0\x80", r + r + r},         // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r}, // above U+10FFFF
        {"\xF0\x9F\x8E", r},                 // truncated four-byte sequence
        {"\xFF", r},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(decode_utf8_lossy(bytes), text) << bytes;
    }
}

TEST(Utf8TextTest, Utf16UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(utf16_to_utf8_lossy(u"a\u00E9\u20AC\U0001F3B5"),
              "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    EXPECT_EQ(utf16_to_utf8_lossy(std::u16string{u'x', char16_t(0xD800), u'y', char16_t(0xDC00)}),
              "x" + replacement + "y" + replacement);
}

// White space between words stays as it is. In the last two cases the broken bytes must survive:
// E3 80 is an ideographic space without its final byte, and after F0 only the plain space is cut.
TEST(Utf8TextTest, TrimRemovesEveryUnicodeBlankAtBothEndsOnly) {
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"  word  ", "word"},
        {"\t\n\r\v\fword\n", "word"},
        {ideographic_space + "word" + ideographic_space, "word"},
        // No-break space, en quad, line separator, narrow no-break space, next line.
        {"\xC2\xA0\xE2\x80\x80word\xE2\x80\xA8\xE2\x80\xAF\xC2\x85", "word"},
        {" two " + ideographic_space + " words ", "two " + ideographic_space + " words"},
        // The zero-width space is not white space.
        {"\xE2\x80\x8Bword", "\xE2\x80\x8Bword"},
        {ideographic_space + " \t", ""},
        {"", ""},
        // A truncated sequence at the end is text, not white space.
        {" word\xE3\x80", "word\xE3\x80"},
        {"\xF0 ", "\xF0"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(trim_white_space(test.input), test.expected) << test.input;
    }
}

TEST(Utf8TextTest, FieldsAreSplitAtRunsOfUnicodeWhiteSpace) {
    using Fields = std::vector<std::string_view>;
    const std::string zero_width_space = "\xE2\x80\x8B"; // not white space
    // Starts with a blank and ends with U+2029, the paragraph separator; neither may produce an
    // empty field.
    const std::string mixed = " a \t b" + ideographic_space + "c\xE2\x80\xA9";
    const std::string not_blank = "b" + zero_width_space;
    const std::string no_break = "a\xC2\xA0" + not_blank;
    // E3 80 lacks the third byte of an ideographic space, so it forms a field; the final C2, the
    // first byte of a no-break space, stays attached to the x.
    const std::string ill_formed = " \xE3\x80 x\xC2";
    EXPECT_EQ(split_white_space(mixed), (Fields{"a", "b", "c"}));
    EXPECT_EQ(split_white_space(no_break), (Fields{"a", not_blank}));
    EXPECT_EQ(split_white_space(ill_formed), (Fields{"\xE3\x80", "x\xC2"}));
    EXPECT_EQ(split_white_space(ideographic_space), Fields{});
}

// A carriage return is dropped only directly before a line feed and does not split by itself. A
// final line feed opens no further line, and empty text has no lines instead of one empty line.
TEST(Utf8TextTest, LinesSplitAtLineFeeds) {
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(split_lines("a\r\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(split_lines("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(split_lines("a\rb"), (Lines{"a\rb"}));
    EXPECT_EQ(split_lines(""), Lines{});
}

// The limit, 100 unless given, counts characters and not bytes: a hundred two-byte letters are 200
// bytes and still pass uncut. The ellipsis, E2 80 A6, is added only when something was left out,
// and does not count towards the limit.
TEST(Utf8TextTest, ExcerptsKeepTheFirstCharactersOnASequenceBoundary) {
    const std::string hundred_e_acute = [] {
        std::string text;
        for (int i = 0; i < 100; ++i) {
            text += "\xC3\xA9";
        }
        return text;
    }();
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"short", "short"},
        {std::string(100, 'a'), std::string(100, 'a')},
        {std::string(101, 'a'), std::string(100, 'a') + "\xE2\x80\xA6"},
        {std::string(5'000'000, 'x'), std::string(100, 'x') + "\xE2\x80\xA6"},
        {hundred_e_acute, hundred_e_acute},
        // The 101st character is a three-byte sequence: it goes whole.
        {hundred_e_acute + "\xE2\x82\xAC", hundred_e_acute + "\xE2\x80\xA6"},
        // 99 letters and a four-byte sequence stay whole, the rest goes.
        {std::string(99, 'a') + "\xF0\x9F\x8E\xB5" + "bc",
         std::string(99, 'a') + "\xF0\x9F\x8E\xB5" + "\xE2\x80\xA6"},
    };
    for (const auto& [text, expected] : cases) {
        // The label is cut so that a failure does not print the five-million-letter input.
        EXPECT_EQ(quoted_excerpt(text), expected) << text.substr(0, 120);
    }
    EXPECT_EQ(quoted_excerpt("abcdef", 3), "abc\xE2\x80\xA6");
    // Stray continuation bytes belong to the character before them.
    EXPECT_EQ(quoted_excerpt(std::string("ab\x80\x80") + "cd", 2), "ab\x80\x80\xE2\x80\xA6");
}

} // namespace
} // namespace quillarby::desktop
