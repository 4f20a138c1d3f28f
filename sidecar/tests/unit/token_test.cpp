/*
 * Checks base64url encoding against known pairs, the form and uniqueness of generated tokens, and
 * the equality result of constant_time_equals.
 */
#include "security/token.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace quillarby::sidecar {
namespace {

TEST(SidecarBase64Url, EncodesRfc4648VectorsWithoutPadding) {
    // Without padding, one, two and three input bytes give two, three and four characters. The
    // bytes fb ff bf split into the six-bit values 62, 63, 62, 63, hence "-_-_".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg"},
        {"fooba", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy"},
        // The URL-safe alphabet: bytes that standard base64 writes as "+" and "/".
        {"\xfb\xff\xbf", "-_-_"},
        // UTF-8 bytes of a non-ASCII token.
        {"t\xc3\xb6k", "dMO2aw"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(base64url_encode(std::string_view(input)), expected) << input;
    }
}

TEST(SidecarToken, IsFreshUrlSafeAndLongEnough) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string token = generate_token();
        // 43 characters is the unpadded length of 32 bytes: 256 bits at six per character, rounded
        // up.
        EXPECT_TRUE(std::regex_match(token, std::regex("[A-Za-z0-9_-]{43}"))) << token;
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(SidecarConstantTimeEquals, ComparesWholeTexts) {
    EXPECT_TRUE(constant_time_equals("abc", "abc"));
    EXPECT_TRUE(constant_time_equals("", ""));
    EXPECT_FALSE(constant_time_equals("abc", "abd"));
    // A matching prefix is not enough; texts of different length are unequal.
    EXPECT_FALSE(constant_time_equals("abc", "ab"));
    EXPECT_FALSE(constant_time_equals("", "a"));
}

} // namespace
} // namespace quillarby::sidecar
