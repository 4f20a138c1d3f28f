// Decoding the pages' bridge messages, and the nesting limit of every JSON document the program
// reads from outside.

#include "hand_off.h"
#include "json_document.h"
#include "json_nesting_limit.h"
#include "page_bridge/page_message.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

/// `depth` arrays nested one in the other, around `inside`.
std::string nested_arrays(std::size_t depth, std::string_view inside = "") {
    // An empty `inside` leaves the innermost array empty, so the text is still exactly `depth`
    // levels deep; depth 2 around "1" gives [[1]].
    return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
}

/// A call whose arguments hold a value nested `depth` levels deep in total.
std::string call_nested(std::size_t depth) {
    // The message object and the `args` object are the two outer levels, so `path` gets the
    // remaining ones: depth 5 puts three arrays around the 1. `depth` must be at least 2, as the
    // unsigned subtraction would wrap around below that.
    return R"({"command":"write_text_file","args":{"path":)" + nested_arrays(depth - 2, "1") + "}}";
}

TEST(PageMessage, DecodesCommandAndArguments) {
    auto call =
        parse_page_call(R"({"command":"write_text_file","args":{"path":"a","contents":"b"}})");
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(call->command, "write_text_file");
    EXPECT_EQ(call->args["contents"], "b");

    // A null `args` and an absent one decode alike, to a JSON null, so a command without arguments
    // may leave the field out.
    for (const char* message :
         {R"({"command":"get_shell_status","args":null})", R"({"command":"get_shell_status"})"}) {
        auto bare = parse_page_call(message);
        ASSERT_TRUE(bare) << message;
        EXPECT_TRUE(bare->args.is_null()) << message;
    }
}

TEST(PageMessage, RefusesMalformedMessages) {
    // The rows follow the three refusals. Not JSON covers empty text, bytes after a complete
    // object, a leading byte order mark and a byte that is not UTF-8. A missing or non-string
    // command has its own message, and so has an `args` that is an array or a string.
    const std::pair<std::string, std::string> cases[] = {
        {"", "The host bridge message is not JSON"},
        {"not json", "The host bridge message is not JSON"},
        {R"({"command":"x"} trailing)", "The host bridge message is not JSON"},
        {"\xEF\xBB\xBF{\"command\":\"x\"}", "The host bridge message is not JSON"},
        {"{\"command\":\"\xFF\"}", "The host bridge message is not JSON"},
        {"[]", "The host bridge message names no command"},
        {R"({"args":{}})", "The host bridge message names no command"},
        {R"({"command":3})", "The host bridge message names no command"},
        {R"({"command":"x","args":[1]})", "Command arguments must be an object"},
        {R"({"command":"x","args":"a"})", "Command arguments must be an object"},
    };
    for (const auto& [message, error] : cases) {
        auto outcome = parse_page_call(message);
        ASSERT_FALSE(outcome) << message;
        EXPECT_EQ(outcome.error(), error) << message;
    }
}

TEST(PageMessage, RefusesNestingBeyondTheLimitAsAnyMalformedMessage) {
    // The limit is inclusive: a message of exactly kMaxJsonNesting levels decodes, and the loop
    // below starts one level above it.
    EXPECT_TRUE(parse_page_call(call_nested(kMaxJsonNesting)));
    for (const std::size_t depth : {kMaxJsonNesting + 1, std::size_t{1'000'000}}) {
        auto outcome = parse_page_call(call_nested(depth));
        ASSERT_FALSE(outcome) << depth;
        EXPECT_EQ(outcome.error(), "The host bridge message is not JSON") << depth;
    }
    // Objects count as arrays do.
    std::string objects = R"({"command":"x","args":)";
    // None of these objects is closed, so the text is both too deep and unfinished, and only the
    // refusal is checked. A parser that recursed once per level could run out of stack here.
    for (std::size_t level = 0; level < 1'000'000; ++level) {
        objects += R"({"a":)";
    }
    EXPECT_FALSE(parse_page_call(objects)) << "an unfinished message nested a million objects deep";
}

TEST(JsonDocument, ReadsExactlyOneValueNestedWithinTheLimit) {
    // White space around the single value is accepted; a second value after it is not, as the list
    // below shows.
    EXPECT_EQ(parse_json_document(R"( {"a":[1,2,{"b":null}]} )"),
              nlohmann::json::parse(R"({"a":[1,2,{"b":null}]})"));
    EXPECT_EQ(parse_json_document(nested_arrays(kMaxJsonNesting)),
              nlohmann::json::parse(nested_arrays(kMaxJsonNesting)));
    EXPECT_EQ(parse_json_document("3"), nlohmann::json(3));

    // In turn: a byte order mark, two values, an unfinished object, an overlong UTF-8 sequence,
    // one level too many, and a million levels, closed and unclosed. Each yields nullopt, and the
    // printed text is cut to 20 characters because some inputs are huge.
    for (const std::string& text :
         {std::string("\xEF\xBB\xBF{}"), std::string("{} {}"), std::string("{"),
          std::string("\"\xC0\xAF\""), nested_arrays(kMaxJsonNesting + 1), nested_arrays(1'000'000),
          std::string(1'000'000, '[')}) {
        EXPECT_EQ(parse_json_document(text), std::nullopt) << text.substr(0, 20);
    }
}

TEST(HandOff, TravelsAsOneAsciiLine) {
    // The line feed and the accented letters are the hard part: the line must carry both in
    // escaped form, since a raw line feed would end it early.
    const HandOff hand_off{{"quillarby_desktop", "--x", "caf\u00e9\n"}, "/home/u/\u00e9"};
    const std::string line = hand_off_line(hand_off);
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    // Plain char may be signed, and a byte from 128 up would then be negative and pass the
    // comparison, hence the cast.
    EXPECT_TRUE(
        std::ranges::all_of(line, [](char c) { return static_cast<unsigned char>(c) < 128; }));
    // The reader takes the line without its closing line feed and must restore the escaped
    // characters exactly.
    EXPECT_EQ(parse_hand_off(std::string_view(line).substr(0, line.size() - 1)), hand_off);
}

TEST(HandOff, RefusesLinesOfAnotherShape) {
    // Both fields are required, `args` as an array of strings and `cwd` as a string. The last line
    // opens 100000 arrays and closes none, so deep nesting must also end in a refusal.
    for (const std::string& line : std::vector<std::string>{
             "", "[]", R"({"args":["a"]})", R"({"cwd":"/"})", R"({"args":"a","cwd":"/"})",
             R"({"args":[1],"cwd":"/"})", R"({"args":[],"cwd":3})",
             R"({"args":)" + std::string(100000, '[')}) {
        EXPECT_FALSE(parse_hand_off(line)) << line.substr(0, 40);
    }
}

} // namespace
} // namespace quillarby::desktop
