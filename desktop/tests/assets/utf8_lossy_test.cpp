#include "assets/utf8_lossy.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

TEST(Utf8Lossy, ReplacesEachMaximalInvalidPartOnce) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain /assets/a.js", "plain /assets/a.js"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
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
        EXPECT_EQ(utf8_lossy(bytes), text);
    }
}

} // namespace
} // namespace quillarby::desktop
