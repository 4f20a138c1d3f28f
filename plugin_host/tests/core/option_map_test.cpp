/*
 * Checks how command-line tokens become a map of options and how that map is read back. Tokens are
 * taken from left to right as keys with values, except that --no-state stands alone and is stored
 * as 1. A key left without its value refuses the whole command line, so no partial map comes back.
 */
#include "option_map.h"

#include <gtest/gtest.h>

namespace quillarby::plugin_host {
namespace {

struct ParseCase {
    const char* name;
    std::vector<std::u16string> tokens;
    // When this is true there is no map to compare, and the expected field is not looked at.
    bool refused;
    OptionMap expected;
};

class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, GivesOptionsOrRefuses) {
    const ParseCase& c = GetParam();
    const auto parsed = parse_command_line(c.tokens);
    ASSERT_EQ(!parsed.has_value(), c.refused);
    if (parsed) {
        EXPECT_EQ(*parsed, c.expected);
    }
}

// A value is taken as it stands, so --class-id followed by --no-state stores that text and sets no
// flag. Keys match by exact case, which makes --No-State an ordinary key that lacks a value. The
// row names become test names, so they must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineParse,
    ::testing::Values(
        ParseCase{"empty", {}, false, {}},
        ParseCase{"pairs",
                  {u"--result", u"C:\\r.json", u"--capture", u"C:\\p.clap"},
                  false,
                  {{u"--result", u"C:\\r.json"}, {u"--capture", u"C:\\p.clap"}}},
        ParseCase{"last_key_without_value", {u"--result", u"C:\\r.json", u"--capture"}, true, {}},
        ParseCase{"unknown_key_is_kept", {u"--colour", u"red"}, false, {{u"--colour", u"red"}}},
        ParseCase{"unknown_key_last", {u"--result", u"C:\\r.json", u"--colour"}, true, {}},
        ParseCase{"no_state_takes_no_value",
                  {u"--no-state", u"--result", u"C:\\r.json"},
                  false,
                  {{u"--no-state", u"1"}, {u"--result", u"C:\\r.json"}}},
        ParseCase{"no_state_alone_at_end",
                  {u"--result", u"C:\\r", u"--no-state"},
                  false,
                  {{u"--result", u"C:\\r"}, {u"--no-state", u"1"}}},
        ParseCase{"no_state_other_case_is_a_key", {u"--No-State"}, true, {}},
        ParseCase{"value_never_examined",
                  {u"--class-id", u"--no-state"},
                  false,
                  {{u"--class-id", u"--no-state"}}},
        ParseCase{"later_value_wins",
                  {u"--settle-ms", u"1000", u"--settle-ms", u"3000"},
                  false,
                  {{u"--settle-ms", u"3000"}}},
        ParseCase{"keys_compared_exactly",
                  {u"--Result", u"a", u"--result", u"b"},
                  false,
                  {{u"--Result", u"a"}, {u"--result", u"b"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionLookup, AbsentReadsEmptyAndPresenceIsSeparate) {
    // An empty value and an absent key read the same through option_value; has_option is what
    // tells them apart.
    const OptionMap options{{u"--output", u""}};
    EXPECT_TRUE(has_option(options, u"--output"));
    EXPECT_EQ(option_value(options, u"--output"), u"");
    EXPECT_FALSE(has_option(options, u"--class-id"));
    EXPECT_EQ(option_value(options, u"--class-id"), u"");
}

} // namespace
} // namespace quillarby::plugin_host
