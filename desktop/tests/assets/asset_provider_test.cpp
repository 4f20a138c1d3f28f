/*
 * Runs the asset provider and the packing code against a small dist folder that is packed when
 * each test starts. The provider tests build a FixtureTable, hand its table to an AssetProvider
 * and compare what comes back with the fixture's own files, packed bytes and script digests. The
 * fixture has to stay alive as long as the provider, because the packed bytes are views into its
 * memory. The packing tests skip the table and check the digest, manifest and error text directly.
 */
#include "asset_packing.h"
#include "assets/asset_provider.h"
#include "fixture_table.h"

#include <gtest/gtest.h>
#include <map>

namespace quillarby::desktop {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(AssetProvider, GetReturnsEveryFileByteForByte) {
    const testing::FixtureTable fixture;
    const AssetProvider provider(fixture.table());
    for (const testing::FixtureFile& file : fixture.files()) {
        const auto bytes = provider.get(file.path);
        ASSERT_TRUE(bytes.has_value()) << file.path;
        EXPECT_EQ(*bytes, bytes_of(file.content)) << file.path;
    }
    EXPECT_FALSE(provider.get("/assets/missing.js").has_value());
}

TEST(AssetProvider, StreamThatFailsToDecodeCountsAsAbsent) {
    const testing::FixtureTable reference;
    const std::string path = "/assets/logo-Pn9g0001.png";
    std::vector<std::uint8_t> good;
    for (const auto& file : reference.packed().files) {
        if (file.path == path) {
            good = file.packed;
        }
    }
    // The logo is 20,000 bytes of noise, which barely compresses, so its stream stays long. This
    // also stops the test if the path was not found, since an empty vector would make good.end() -
    // 100 invalid below.
    ASSERT_GT(good.size(), 8192u) << "spans several input windows";

    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Cuts the tail only, so decoding starts normally and runs out of input before the stream
    // ends.
    cases.push_back({"truncated", {good.begin(), good.end() - 100}});
    auto trailing = good;
    trailing.push_back(0x00);
    cases.push_back({"bytes after the end", trailing});
    auto flipped = good;
    for (std::size_t i = 0; i < 16; ++i) {
        flipped[i] ^= 0xA5;
    }
    cases.push_back({"corrupt header", flipped});
    cases.push_back({"not brotli", bytes_of("plain text, not a stream")});

    for (Case& c : cases) {
        testing::FixtureTable fixture;
        // The stream is swapped before table() is called, so the provider sees the rebuilt slots.
        fixture.replace_packed(path, std::move(c.stream));
        const AssetProvider provider(fixture.table());
        EXPECT_FALSE(provider.get(path).has_value()) << c.name;
        // One bad stream must not affect other files or stop the provider from being built.
        EXPECT_TRUE(provider.get("/index.html").has_value()) << c.name;
    }
}

TEST(AssetProvider, IterListsEveryFileWithItsPackedBytesInSlotOrder) {
    const testing::FixtureTable fixture;
    const AssetProvider provider(fixture.table());
    const std::vector<PackedAsset> assets = provider.iter();

    // Slot order comes from the hash layout, not from the order of the fixture's files, so the
    // expectation walks the slots and skips the empty ones.
    std::vector<std::string> expected_order;
    for (const auto& slot : fixture.packed().file_layout.slots) {
        if (slot) {
            expected_order.push_back(fixture.packed().files[*slot].path);
        }
    }
    ASSERT_EQ(assets.size(), fixture.files().size());
    for (std::size_t i = 0; i < assets.size(); ++i) {
        EXPECT_EQ(assets[i].path, expected_order[i]);
        const auto* packed = fixture.table().files.find(assets[i].path);
        ASSERT_NE(packed, nullptr);
        // Compares addresses, not contents: iter must hand out the table's own bytes instead of a
        // copy.
        EXPECT_EQ(assets[i].packed.data(), packed->data());
        EXPECT_EQ(assets[i].packed.size(), packed->size());
    }
}

TEST(AssetProvider, PolicySourcesAreTheScriptDigestsThenThePagesOwn) {
    const testing::FixtureTable fixture;
    const AssetProvider provider(fixture.table());

    std::vector<std::string> expected; // scripts in ascending byte order of their paths
    for (const char* path :
         {"/assets/chat-Xyz-9876.js", "/assets/main-Ab_d1234.js", "/assets/vendor-Qq-Ww111.js"}) {
        expected.push_back(packing::sha256_hash_source(*provider.get(path)));
    }
    // A script, a page without sources of its own and an unknown path must all give the same list,
    // so the script digests do not depend on the key.
    for (const char* key : {"/assets/main-Ab_d1234.js", "/index.html", "/nothing"}) {
        std::vector<std::string> texts;
        for (const PolicySource& source : provider.policy_sources(key)) {
            EXPECT_EQ(source.target, "script-src");
            texts.emplace_back(source.text);
        }
        EXPECT_EQ(texts, expected) << key;
    }
}

TEST(AssetPacking, HashSourceIsTheBase64OfTheSha256) {
    const std::string abc = "abc";
    EXPECT_EQ(packing::sha256_hash_source(bytes_of(abc)),
              "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(AssetPacking, ManifestNamesEachFilesUnpackedSha256InPathOrder) {
    const testing::TempDir dist;
    // The files are given with index.html first, but the manifest must list /assets/empty.js first
    // because 'a' sorts before 'i'. The empty file still gets a line, with the SHA-256 of zero
    // bytes.
    testing::write_dist(dist.path(), {{"/index.html", "abc"}, {"/assets/empty.js", ""}});
    const packing::PackedAssets assets = packing::pack_dist_folder(dist.path());
    EXPECT_EQ(packing::manifest_text(assets),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  /assets/empty.js\n"
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  /index.html\n");
}

TEST(AssetPacking, RefusesAFolderWithoutIndexHtml) {
    const testing::TempDir dist;
    testing::write_dist(dist.path(), {{"/chat.html", "<html></html>"}});
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked too.
    try {
        packing::pack_dist_folder(dist.path());
        FAIL() << "packed a folder without index.html";
    } catch (const packing::PackingError& error) {
        EXPECT_NE(std::string(error.what()).find("index.html is missing"), std::string::npos);
    }
}

} // namespace
} // namespace quillarby::desktop
