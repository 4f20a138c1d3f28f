/*
 * Feeds literal inputs to the UTF-8 and UTF-16 converters, the decimal parser and the Windows path
 * rules, and compares what comes back. The tests share no state, so they can run in any order. The
 * path tables stream the input through to_utf8 on a mismatch, which makes those messages depend on
 * the converter tested first.
 */
#include "text_convert.h"
#include "windows_path.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace quillarby::plugin_host {
namespace {

TEST(ToUtf8, ConvertsPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(to_utf8(u""), "");
    EXPECT_EQ(to_utf8(u"a\u00e9\u4e2d"), "a\xc3\xa9\xe4\xb8\xad");
    EXPECT_EQ(to_utf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
    EXPECT_EQ(to_utf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xef\xbf\xbdx");
    EXPECT_EQ(to_utf16("a\xc3\xa9\xf0\x9f\x98\x80"), u"a\u00e9\U0001F600");
    EXPECT_EQ(to_utf16("\xff"), u"\ufffd");
}

struct IntCase {
    std::u16string text;
    std::int32_t value;
};

TEST(ParseDecimalInt32, ReadsLikeTheCLibrary) {
    const IntCase cases[] = {{u"2500", 2500},
                             {u" 2500", 2500},
                             {u"2500ms", 2500},
                             {u"+12", 12},
                             {u"-7", -7},
                             {u"\t\n 9", 9},
                             {u"2147483647", 2147483647},
                             {u"-2147483648", INT32_MIN}};
    for (const auto& c : cases) {
        EXPECT_EQ(parse_decimal_int32(c.text), c.value);
    }
    EXPECT_THROW(parse_decimal_int32(u""), std::invalid_argument);
    EXPECT_THROW(parse_decimal_int32(u"ms"), std::invalid_argument);
    // A sign needs a digit directly after it; the space leaves nothing to convert.
    EXPECT_THROW(parse_decimal_int32(u"- 5"), std::invalid_argument);
    EXPECT_THROW(parse_decimal_int32(u"2147483648"), std::out_of_range);
    EXPECT_THROW(parse_decimal_int32(u"99999999999999999999999"), std::out_of_range);
}

TEST(WindowsPath, AbsoluteRule) {
    // A drive needs a letter, a colon and a separator, so C:r.json is relative. Two leading
    // separators need a further character that is not a separator.
    const std::pair<std::u16string, bool> cases[] = {
        {u"C:\\x\\r.json", true},
        {u"c:/r.json", true},
        {u"\\\\server\\share\\r", true},
        {u"\\\\?\\C:\\r", true},
        {u"\\\\.\\pipe\\x", true},
        {u"//server/share", true},
        {u"r.json", false},
        {u"C:r.json", false},
        {u"\\r.json", false},
        {u"", false},
        {u"\\\\", false},
        {u"\\\\\\x", false},
        {u"1:\\r", false},
    };
    for (const auto& [path, absolute] : cases) {
        EXPECT_EQ(is_absolute_windows_path(path), absolute) << to_utf8(path);
    }
}

TEST(WindowsPath, ExtensionRule) {
    // The last component decides, so the dot in p.d gives nothing. A leading dot belongs to the
    // name, and text after a colon is ignored.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"C:\\p\\Synth.vst3", u".vst3"},
        {u"C:\\p\\a.clap.bak", u".bak"},
        {u"C:\\p.d\\plain", u""},
        {u".vst3", u""},
        {u"C:\\p\\x.vst3:stream", u".vst3"},
        {u"C:\\p\\x:a.vst3", u""},
        {u"C:\\p\\..", u""},
        {u"C:\\p\\X.DLL", u".DLL"},
    };
    for (const auto& [path, extension] : cases) {
        EXPECT_EQ(path_extension(path), extension) << to_utf8(path);
    }
    EXPECT_EQ(ascii_lower(u"X.DLL\u00c4"), u"x.dll\u00c4");
    EXPECT_EQ(join_windows_path(u"C:\\b", u"Contents"), u"C:\\b\\Contents");
    EXPECT_EQ(join_windows_path(u"C:\\b\\", u"Contents"), u"C:\\b\\Contents");
}

} // namespace
} // namespace quillarby::plugin_host
