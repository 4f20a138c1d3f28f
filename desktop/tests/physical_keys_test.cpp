// The positions of the layout-dependent accelerator keys: the names a page records (the key a US
// keyboard has at a place) map to that place, as the X keyboard extension and the PC scan codes
// name it; keys that no layout moves have no entry.

#include "physical_keys.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillarby::desktop {
namespace {

TEST(PhysicalKeys, NameThePositionOfEachLayoutDependentKey) {
    struct Case {
        std::string_view token;
        std::string_view xkb_name;
        std::uint16_t scan_code;
    };
    // A and Q, Z and W, M and the comma trade places on French keyboards; Y and Z on German ones.
    const Case cases[] = {
        {"KeyA", "AC01", 0x1E},      {"KeyQ", "AD01", 0x10},   {"KeyZ", "AB01", 0x2C},
        {"KeyW", "AD02", 0x11},      {"KeyY", "AD06", 0x15},   {"KeyM", "AB07", 0x32},
        {"KeyR", "AD04", 0x13},      {"Digit1", "AE01", 0x02}, {"Digit0", "AE10", 0x0B},
        {"Backquote", "TLDE", 0x29}, {"Minus", "AE11", 0x0C},  {"Equal", "AE12", 0x0D},
        {"Semicolon", "AC10", 0x27}, {"Quote", "AC11", 0x28},  {"Backslash", "BKSL", 0x2B},
        {"Comma", "AB08", 0x33},     {"Slash", "AB10", 0x35},  {"BracketRight", "AD12", 0x1B},
    };
    for (const Case& c : cases) {
        const auto position = layout_key_position(c.token);
        ASSERT_TRUE(position.has_value()) << c.token;
        EXPECT_EQ(position->xkb_name, c.xkb_name) << c.token;
        EXPECT_EQ(position->scan_code, c.scan_code) << c.token;
    }
}

TEST(PhysicalKeys, EveryLetterAndDigitHasItsOwnPosition) {
    std::vector<std::string_view> names;
    std::vector<std::uint16_t> codes;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto position = layout_key_position(std::string("Key") + letter);
        ASSERT_TRUE(position.has_value()) << letter;
        names.push_back(position->xkb_name);
        codes.push_back(position->scan_code);
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        const auto position = layout_key_position(std::string("Digit") + digit);
        ASSERT_TRUE(position.has_value()) << digit;
        names.push_back(position->xkb_name);
        codes.push_back(position->scan_code);
    }
    std::sort(names.begin(), names.end());
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
}

TEST(PhysicalKeys, KeysNoLayoutMovesHaveNoEntry) {
    for (const std::string_view token : {"F5", "ArrowLeft", "Space", "Enter", "Numpad1", "Keya",
                                         "Key", "Digit10", "IntlBackslash", ""}) {
        EXPECT_FALSE(layout_key_position(token).has_value()) << token;
    }
}

} // namespace
} // namespace quillarby::desktop
