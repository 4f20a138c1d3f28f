#include "base64.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quillarby::desktop::updater {
namespace {

struct Base64Case {
    const char* text;
    std::optional<std::string> bytes;
};

class Base64Decoding : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Decoding, DecodesOnlyPaddedStandardBase64) {
    EXPECT_EQ(decode_base64(GetParam().text), GetParam().bytes) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Base64Decoding,
    ::testing::Values(Base64Case{"", std::string()}, Base64Case{"Zg==", std::string("f")},
                      Base64Case{"Zm8=", std::string("fo")}, Base64Case{"Zm9v", std::string("foo")},
                      Base64Case{"+/+/", std::string("\xfb\xff\xbf")},
                      Base64Case{"Zg", std::nullopt},       // padding missing
                      Base64Case{"Zg===", std::nullopt},    // surplus padding
                      Base64Case{"Z===", std::nullopt},     // a lone symbol
                      Base64Case{"Zh==", std::nullopt},     // stray bits in the last group
                      Base64Case{"Zm9=", std::nullopt},     // stray bits in the last group
                      Base64Case{"Zg==Zm9v", std::nullopt}, // padding inside
                      Base64Case{"Zm9v\n", std::nullopt},   // white space
                      Base64Case{"-_-_", std::nullopt}));   // the URL alphabet

} // namespace
} // namespace quillarby::desktop::updater
