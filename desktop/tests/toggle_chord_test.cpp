/*
 * Checks which toggle chord is taken from the text of a config file, or from overrides that are
 * already parsed. A table of file texts drives one parameterised test, and a second test passes
 * override maps directly. Both expect the same split: a list whose first element is a string gives
 * that string unchanged, an entry without one gives no chord, and a missing key or unusable file
 * gives the default.
 */
#include "toggle_chord.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

const std::optional<std::string> kDefault = std::string(kDefaultToggleChord);
const std::optional<std::string> kNone = std::nullopt;

// `name` becomes part of the generated test name, so it must be unique in the table and hold just
// letters, digits and underscores. An empty `file` stands for no file, which differs from an empty
// text.
struct ChordCase {
    const char* name;
    std::optional<std::string> file;
    std::optional<std::string> chord;
};

// GoogleTest finds this by argument lookup and prints the case's name on failure instead of the
// raw bytes of the struct.
void PrintTo(const ChordCase& c, std::ostream* out) {
    *out << c.name;
}

class ToggleChordFromConfig : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ToggleChordFromConfig, ChoosesTheChord) {
    EXPECT_EQ(choose_toggle_chord(GetParam().file), GetParam().chord);
}

// `entry` is pasted in as raw JSON, so a string needs its own quotes: `"Ctrl+K"` with quotes is a
// string entry, `[]` an empty list.
std::string with_entry(const std::string& entry) {
    return R"({"shortcuts":{"overrides":{"app.window.toggleVisibility":)" + entry + "}}}";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ToggleChordFromConfig,
    ::testing::Values(
        ChordCase{"no_file", std::nullopt, kDefault},
        ChordCase{"first_of_two", with_entry(R"(["Ctrl+Alt+K","Ctrl+Alt+J"])"),
                  std::string("Ctrl+Alt+K")},
        ChordCase{"chord_kept_untrimmed", with_entry(R"([" Ctrl + K ",1])"),
                  std::string(" Ctrl + K ")},
        ChordCase{"empty_string_chord", with_entry(R"([""])"), std::string("")},
        ChordCase{"lone_plus", with_entry(R"(["+"])"), std::string("+")},
        ChordCase{"empty_list", with_entry("[]"), kNone},
        ChordCase{"plain_string", with_entry(R"("Ctrl+K")"), kNone},
        ChordCase{"number_first", with_entry(R"([1,"Ctrl+K"])"), kNone},
        ChordCase{"null_entry", with_entry("null"), kNone},
        ChordCase{"object_entry", with_entry("{}"), kNone},
        ChordCase{"nested_list_first", with_entry(R"([["Ctrl+K"]])"), kNone},
        ChordCase{"key_missing", R"({"shortcuts":{"overrides":{"other":["Ctrl+K"]}}})", kDefault},
        ChordCase{"key_in_other_case",
                  R"({"shortcuts":{"overrides":{"app.window.togglevisibility":["Ctrl+K"]}}})",
                  kDefault},
        ChordCase{"overrides_missing", R"({"shortcuts":{}})", kDefault},
        ChordCase{"overrides_is_list", R"({"shortcuts":{"overrides":[]}})", kDefault},
        ChordCase{"shortcuts_is_list", R"({"shortcuts":[]})", kDefault},
        ChordCase{"top_is_list", "[]", kDefault}, ChordCase{"not_json", "{shortcuts", kDefault},
        ChordCase{"empty_file", "", kDefault},
        ChordCase{"byte_order_mark", "\xEF\xBB\xBF" + with_entry(R"(["Ctrl+K"])"), kDefault},
        ChordCase{"trailing_text", with_entry(R"(["Ctrl+K"])") + " {}", kDefault},
        ChordCase{"trailing_white_space", with_entry(R"(["Ctrl+K"])") + " \r\n\t",
                  std::string("Ctrl+K")},
        ChordCase{"not_utf8", with_entry("[\"Ctrl+\xFF\"]"), kDefault},
        ChordCase{"other_keys_ignored",
                  R"({"theme":"dark","shortcuts":{"x":1,"overrides":{"a":5,)"
                  R"("app.window.toggleVisibility":["Alt+Space"]}}})",
                  std::string("Alt+Space")}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty list means the shortcut is switched off, so it must not fall back to the default as an
// absent key does.
TEST(ToggleChordFromOverrides, FirstChordEmptyListOrDefault) {
    EXPECT_EQ(toggle_chord_from_overrides({}), kDefault);
    EXPECT_EQ(toggle_chord_from_overrides({{"other", {"Ctrl+K"}}}), kDefault);
    EXPECT_EQ(toggle_chord_from_overrides({{"app.window.toggleVisibility", {}}}), kNone);
    EXPECT_EQ(toggle_chord_from_overrides({{"app.window.toggleVisibility", {" Alt+K", "Ctrl+J"}}}),
              std::string(" Alt+K"));
}

} // namespace
} // namespace quillarby::desktop
