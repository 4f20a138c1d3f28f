/*
 * Checks the perfect hash lookup from both sides: the layout the packer computes and the map that
 * reads it. Both rely on asset_key_slot giving the same slot for a key, a seed and a slot count.
 * Since a hash sends any string to some slot, the tests also make sure that find compares the key
 * itself before it returns a value.
 */
#include "asset_packing.h"
#include "fixture_table.h"

#include <gtest/gtest.h>
#include <set>

namespace quillarby::desktop {
namespace {

TEST(PerfectHashMap, FindsEveryKeyWithItsOwnValue) {
    const testing::FixtureTable fixture;
    const EmbeddedAssetTable table = fixture.table();
    for (const packing::PackedFile& file : fixture.packed().files) {
        const PackedBytes* packed = table.files.find(file.path);
        ASSERT_NE(packed, nullptr) << file.path;
        EXPECT_EQ(packed->data(), file.packed.data()) << file.path;
    }
    for (const char* page : {"/index.html", "/chat.html", "/tray.html"}) {
        const auto* own = table.page_sources.find(page);
        ASSERT_NE(own, nullptr) << page;
        EXPECT_TRUE(own->empty());
    }
    // Scripts are in the file map but not in the page map, so this lookup must fail.
    EXPECT_EQ(table.page_sources.find("/assets/main-Ab_d1234.js"), nullptr);
}

TEST(PerfectHashMap, RefusesKeysThatAreNotInTheMap) {
    const testing::FixtureTable fixture;
    const EmbeddedAssetTable table = fixture.table();

    // A key that lands on the slot of another key must not return that key's value.
    std::string colliding;
    // Tries numbered names, none of them in the fixture, until one hashes to an occupied slot.
    // Such a name is rejected only if the stored key is compared.
    for (int n = 0; colliding.empty(); ++n) {
        const std::string probe = "/assets/probe-" + std::to_string(n) + ".js";
        if (table.files.slots[asset_key_slot(probe, table.files.seed, table.files.slots.size())]
                .occupied) {
            colliding = probe;
        }
    }
    EXPECT_EQ(table.files.find(colliding), nullptr) << colliding;

    for (const char* near_key :
         {"/INDEX.html", "/index.htm", "/index.html ", "index.html", "", "/"}) {
        EXPECT_EQ(table.files.find(near_key), nullptr) << near_key;
    }
    // The explicit length of 12 keeps the NUL after the 11 characters of "/index.html". A
    // comparison that stopped at the NUL would wrongly match.
    EXPECT_EQ(table.files.find(std::string_view("/index.html\0", 12)), nullptr);
}

TEST(PerfectHashMap, LayoutGivesEveryKeyItsOwnSlot) {
    // With no keys there must still be one slot. Three keys need at least 4 slots, 18 need 32 and
    // 300 need 512.
    for (const std::size_t count : {0u, 1u, 3u, 18u, 300u}) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < count; ++i) {
            keys.push_back("/assets/file-" + std::to_string(i) + ".js");
        }
        const packing::SlotLayout layout = packing::lay_out_perfect_hash(keys);
        const std::size_t slots = layout.slots.size();
        ASSERT_GE(slots, std::max<std::size_t>(count, 1));
        // A power of two shares no bits with the number below it: 8 & 7 is 0, while 12 & 11 is 8.
        EXPECT_EQ(slots & (slots - 1), 0u) << "power of two";
        std::set<std::size_t> used;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t slot = asset_key_slot(keys[i], layout.seed, slots);
            // Each slot holds the index of its key, so two keys sharing a slot would fail here for
            // one of them.
            ASSERT_EQ(layout.slots[slot], i);
            used.insert(slot);
        }
        EXPECT_EQ(used.size(), count);
    }
}

} // namespace
} // namespace quillarby::desktop
