// The host's interface ids against the test plug-in's own text table, and the class id text form.

#include "../../testplugins/vst3_fixture_ids.h"
#include "vst3_abi.h"
#include "vst3_uid_text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace quillarby::plugin_host::vst3 {
namespace {

TEST(Vst3Ids, EveryHostIdEqualsTheFixtureStatementOfIt) {
    // Equal sizes catch an id that stands only in the fixture's table, which the loop over the
    // host's ids would not notice.
    ASSERT_EQ(std::size(quillarby_fixture::interface_texts), interface_ids.size());
    // Holds each id once, so an id used for two names makes the set smaller than the table.
    std::set<std::string> texts;
    for (const NamedUid& id : interface_ids) {
        const std::string name(id.name);
        unsigned char fixture_bytes[16];
        ASSERT_TRUE(quillarby_fixture::interface_id(name.c_str(), fixture_bytes)) << name;
        EXPECT_EQ(std::memcmp(fixture_bytes, id.uid->data(), 16), 0) << name;
        texts.insert(uid_text(id.uid->data()));
    }
    EXPECT_EQ(texts.size(), interface_ids.size()) << "two interfaces share an id";
}

TEST(Vst3Ids, FUnknownHasTheMemoryLayoutOfTheComUnknownGuid) {
    // {00000000-0000-0000-C000-000000000046} as a Windows GUID lies in memory like this.
    const unsigned char expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(funknown_iid.data(), expected, 16), 0);
    EXPECT_EQ(uid_text(funknown_iid.data()), "0000000000000000C000000000000046");
}

TEST(Vst3Ids, TextFormReadsTheLittleEndianGroupsOfTheMemoryForm) {
    // Each byte equals its index, which makes the order readable. The first group of four and the
    // next two groups of two are reversed, giving 03020100, 0504 and 0706, while the last eight
    // bytes keep their order.
    const char counting[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(uid_text(counting), "030201000504070608090A0B0C0D0E0F");
    EXPECT_EQ(uid_text(component_iid.data()), "E831FF31F2D54301928EBBEE25697802");
    // Bytes from 0x80 up are negative where char is signed, so they must be made unsigned before
    // they are turned into two hex digits each.
    const char high[16] = {'\xFF', '\xFE', '\x80', '\x7F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\xAB'};
    EXPECT_EQ(uid_text(high), "7F80FEFF0000000000000000000000AB");
}

TEST(Vst3Ids, FixtureParserRefusesMalformedText) {
    unsigned char out[16];
    // Only upper case digits are accepted. The next text is refused for its length, and the last
    // call for a name that is not in the table.
    EXPECT_FALSE(quillarby_fixture::guid_bytes_from_text("e831ff31f2d54301928ebbee25697802", out));
    EXPECT_FALSE(quillarby_fixture::guid_bytes_from_text("E831FF31", out));
    EXPECT_FALSE(quillarby_fixture::interface_id("IUnknownInterface", out));
}

} // namespace
} // namespace quillarby::plugin_host::vst3
