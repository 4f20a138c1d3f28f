/*
 * Checks the linked stack of text nodes through which the installer and the skin exchange
 * arguments, and the integer parsing used on them. The fixture owns the head pointer, and each
 * StringStack is a short-lived view that changes it through its address, so several views can work
 * on one stack in turn. Nodes come from CountingMemory, whose live count shows that each node
 * pushed is also released.
 */
#include "string_stack.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillarby::skin {
namespace {

// Node memory on the C heap that counts what is still allocated, and can refuse.
class CountingMemory : public NodeMemory {
public:
    // A refusal returns before the count changes, so live matches the blocks handed out. The block
    // is zeroed, as calloc does.
    void* allocate(std::size_t bytes) override {
        if (refuse) {
            return nullptr;
        }
        ++live;
        last_size = bytes;
        return std::calloc(1, bytes);
    }
    void release(void* block) override {
        --live;
        std::free(block);
    }
    int live = 0;
    std::size_t last_size = 0;
    bool refuse = false;
};

class SkinStringStackTest : public ::testing::Test {
protected:
    // Pops whatever a test left behind, then requires a live count of zero, which makes each
    // fixture test a leak check as well.
    ~SkinStringStackTest() override {
        StringStack stack(&top, 8192, memory);
        while (top != nullptr) {
            stack.pop_string();
        }
        EXPECT_EQ(memory.live, 0);
    }
    // Pushes as the installer does: the first argument of a call ends on top.
    void push_args(int string_size, const std::vector<std::u16string>& args) {
        StringStack stack(&top, string_size, memory);
        // Pushing from last to first leaves the first argument on top. The ASSERT ends just this
        // helper, not the test that called it.
        for (auto it = args.rbegin(); it != args.rend(); ++it) {
            ASSERT_TRUE(stack.push_string(*it));
        }
    }
    CountingMemory memory;
    stack_t* top = nullptr;
};

TEST_F(SkinStringStackTest, PopsArgumentsInCallOrderAndFreesNodes) {
    push_args(1024, {u"2", u"0x10", u"C:\\Program Files\\Quillarby"});
    StringStack stack(&top, 1024, memory);
    // The numbers travel as text: "2" is converted on popping, and "0x10" gives 16 through its
    // prefix.
    EXPECT_EQ(stack.pop_int(), 2);
    EXPECT_EQ(stack.pop_int(), 16);
    EXPECT_EQ(stack.pop_string(), u"C:\\Program Files\\Quillarby");
    EXPECT_EQ(top, nullptr);
    EXPECT_EQ(memory.live, 0);
}

TEST_F(SkinStringStackTest, EmptyOrMissingStackGivesEmptyTextAndZero) {
    StringStack empty(&top, 1024, memory);
    EXPECT_EQ(empty.pop_string(), u"");
    EXPECT_EQ(empty.pop_int(), 0);
    // Here the address of the head pointer is itself null, unlike the empty stack above, whose
    // head is null. Popping still gives empty text, but a push has nowhere to link its node and
    // fails.
    StringStack missing(nullptr, 1024, memory);
    EXPECT_EQ(missing.pop_string(), u"");
    EXPECT_FALSE(missing.push_string(u"x"));
}

TEST_F(SkinStringStackTest, PopIsBoundedByTheSmallerOfStringSizeAndBuffer) {
    const std::u16string long_text(1500, u'a');
    push_args(8192, {long_text});
    // The node holds all 1500 characters, but popping stops at 1023, leaving one place of a
    // 1024-character buffer for the terminating zero. With a string size of 4 the same rule gives
    // 3 characters.
    EXPECT_EQ(StringStack(&top, 8192, memory).pop_string(), std::u16string(1023, u'a'));

    push_args(8192, {u"abcdefgh"});
    EXPECT_EQ(StringStack(&top, 4, memory).pop_string(), u"abc");
}

TEST_F(SkinStringStackTest, PushAllocatesStringSizeNodesAndCutsLongText) {
    StringStack stack(&top, 6, memory);
    ASSERT_TRUE(stack.push_string(u"1234567890"));
    // Six 2-byte characters plus 8 bytes for the rest of the node make 20. The size follows the
    // string size, not the text, which is cut to 5 characters and a zero.
    EXPECT_EQ(memory.last_size, 6u * 2 + 8);
    EXPECT_EQ(std::u16string(top->text), u"12345");
}

TEST_F(SkinStringStackTest, FailedAllocationPushesNothing) {
    push_args(1024, {u"below"});
    memory.refuse = true;
    StringStack stack(&top, 1024, memory);
    EXPECT_FALSE(stack.push_string(u"1"));
    memory.refuse = false;
    // The older node is still on top, so a refused push leaves the list as it was.
    EXPECT_EQ(stack.pop_string(), u"below");
}

TEST(SkinParseIntBase0, ReadsLikeWcstolWithBaseZero) {
    // The prefix picks the base, so "010" is octal 8, while "abc" without 0x has no digits and
    // gives 0. Reading stops at the first character that does not fit, and values out of range
    // stick at the nearest int limit.
    const std::vector<std::pair<std::u16string, int>> cases{
        {u"0x10", 16},
        {u"010", 8},
        {u"42", 42},
        {u"-1", -1},
        {u"  7", 7},
        {u"12abc", 12},
        {u"abc", 0},
        {u"", 0},
        {u"0XfF", 255},
        {u"99999999999", INT32_MAX},
        {u"-99999999999", INT32_MIN},
        {u"3\u4E2D", 3},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_int_base0(text), expected) << std::string(text.begin(), text.end());
    }
}

} // namespace
} // namespace quillarby::skin
