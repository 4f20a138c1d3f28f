// The shared JSON reader: what it accepts, and the hostile texts it refuses without building them.

#include "http/json_body.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;

// Depth 3 gives "[[[]]]": the innermost array is empty, so the depth is exactly the number of
// opening brackets.
std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Depth 2 gives {"a":{"a":1}}. The 1 at the centre is a plain value and adds no level. Like the
// arrays, the text has no spaces, so a compact dump can reproduce it exactly.
std::string nested_objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += R"({"a":)";
    }
    text += "1";
    text += std::string(depth, '}');
    return text;
}

TEST(SidecarJsonReader, ReadsWhatTheStandardParserReads) {
    const char* texts[] = {
        R"({"a":[1,-2,3.5,true,false,null,"x\u00e9"],"b":{}})",
        "  [1, 2]\n",
        "18446744073709551615",
        "-9223372036854775808",
        "1e308",
        R"("only a string")",
    };
    for (const char* text : texts) {
        const auto result = read_json(text);
        ASSERT_TRUE(std::holds_alternative<json>(result)) << text;
        // json::parse serves as the reference. The two long integers are the largest unsigned and
        // the smallest signed 64-bit values, so a reader that went through double would lose
        // digits here.
        EXPECT_EQ(std::get<json>(result), json::parse(text)) << text;
    }
}

TEST(SidecarJsonReader, KeepsTheLastOfARepeatedKey) {
    const auto result = read_json(R"({"k":1,"k":{"deep":[2]}})");
    ASSERT_TRUE(std::holds_alternative<json>(result));
    EXPECT_EQ(std::get<json>(result), json::parse(R"({"k":{"deep":[2]}})"));
}

TEST(SidecarJsonReader, AcceptsNestingUpToTheLimit) {
    for (const auto& text : {nested_arrays(kMaxJsonDepth), nested_objects(kMaxJsonDepth)}) {
        const auto result = read_json(text);
        ASSERT_TRUE(std::holds_alternative<json>(result));
        // Comparing the dump with the input shows that no level was dropped on the way to the
        // limit.
        EXPECT_EQ(std::get<json>(result).dump(), text);
    }
}

TEST(SidecarJsonReader, RefusesAnythingElse) {
    using Kind = JsonReadError::Kind;
    // 1e400 follows the JSON grammar but lies beyond the range of a double, so it counts as
    // Malformed, while 1e308 above still fits. The million unclosed brackets must be reported as
    // TooDeep, so the depth limit has to apply before the missing closing brackets are noticed.
    const std::pair<std::string, Kind> cases[] = {
        {"", Kind::Empty},
        {" \r\n\t", Kind::Empty},
        {"not json", Kind::Malformed},
        {"{\"a\":1} trailing", Kind::Malformed},
        {"[1,]", Kind::Malformed},
        {"// comment\n1", Kind::Malformed},
        {"1e400", Kind::Malformed},
        {"[-1e400]", Kind::Malformed},
        {R"({"sampleRate": 1E+99999})", Kind::Malformed},
        {nested_arrays(kMaxJsonDepth + 1), Kind::TooDeep},
        {nested_objects(kMaxJsonDepth + 1), Kind::TooDeep},
        // Deep enough to exhaust the stack of any recursive copy, dump or destructor.
        {nested_arrays(100'000), Kind::TooDeep},
        {std::string(1'000'000, '['), Kind::TooDeep},
    };
    for (const auto& [text, kind] : cases) {
        const auto result = read_json(text);
        ASSERT_TRUE(std::holds_alternative<JsonReadError>(result)) << text.substr(0, 40);
        const auto& error = std::get<JsonReadError>(result);
        EXPECT_EQ(error.kind, kind) << text.substr(0, 40) << ": " << error.message;
        EXPECT_FALSE(error.message.empty());
    }
}

} // namespace
} // namespace quillarby::sidecar
