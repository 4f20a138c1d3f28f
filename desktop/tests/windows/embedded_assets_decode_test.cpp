// The Windows build's brotli decoder over the asset table: every asset decodes into the bytes
// whose SHA-256 the table's manifest names (the manifest's path comes from CTest).

#include "assets/asset_provider.h"
#include "assets/brotli_unpack.h"
#include "assets/embedded_assets.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quillarby::desktop {
namespace {

/// The SHA-256 of `bytes` as lower-case hex, through the system's cryptography provider.
std::string sha256_hex(const std::vector<std::uint8_t>& bytes) {
    // The hash object is made from the algorithm handle, so the two are released in reverse order.
    // These functions return 0 on success. EXPECT is used throughout because the ASSERT macros
    // work only in functions that return void.
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[32] = {};
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0), 0);
    EXPECT_EQ(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0), 0);
    // The interface takes a non-const pointer although it only reads the input, hence the cast.
    EXPECT_EQ(
        BCryptHashData(hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(bytes.size()), 0),
        0);
    EXPECT_EQ(BCryptFinishHash(hash, digest, sizeof digest, 0), 0);
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    std::ostringstream hex;
    for (const unsigned char byte : digest) {
        constexpr char digits[] = "0123456789abcdef";
        // The high half of the byte comes first, so 0xA5 gives "a5".
        hex << digits[byte >> 4] << digits[byte & 0x0F];
    }
    return hex.str();
}

/// Path to digest, from the lines "<sha256 hex>  <path>".
std::map<std::string, std::string> read_manifest() {
    const char* path = std::getenv("QUILLARBY_ASSET_MANIFEST");
    if (path == nullptr) {
        // The empty map returned here makes the test stop at its check for /index.html.
        ADD_FAILURE() << "QUILLARBY_ASSET_MANIFEST is not set";
        return {};
    }
    // Binary mode keeps a carriage return, which would become part of the path and match no asset.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::map<std::string, std::string> digests;
    std::string line;
    while (std::getline(in, line)) {
        // Only the first pair of spaces divides the line, after the 64 digits, so a path may
        // itself contain spaces. A line of another shape is reported and left out.
        const std::size_t gap = line.find("  ");
        EXPECT_EQ(gap, 64u) << line;
        if (gap == 64u) {
            digests[line.substr(gap + 2)] = line.substr(0, gap);
        }
    }
    return digests;
}

TEST(WindowsAssetTable, EveryAssetDecodesIntoTheDigestItsManifestNames) {
    const std::map<std::string, std::string> manifest = read_manifest();
    // Stops early on an empty or wrong manifest, before any asset is looked up.
    ASSERT_TRUE(manifest.contains("/index.html"));
    const AssetProvider provider{embedded_asset_table()};
    const std::vector<PackedAsset> assets = provider.iter();
    // Together with the lookup of each path below, equal counts also reveal a manifest entry that
    // has no asset.
    EXPECT_EQ(assets.size(), manifest.size());
    for (const PackedAsset& asset : assets) {
        const std::string path(asset.path);
        const auto expected = manifest.find(path);
        ASSERT_NE(expected, manifest.end()) << path << " is not in the manifest";
        const std::optional<std::vector<std::uint8_t>> unpacked = provider.get(path);
        ASSERT_TRUE(unpacked.has_value()) << path;
        EXPECT_EQ(sha256_hex(*unpacked), expected->second) << path;
    }
}

TEST(WindowsAssetTable, DamagedStreamsAreRefused) {
    const AssetProvider provider{embedded_asset_table()};
    const std::vector<PackedAsset> assets = provider.iter();
    ASSERT_FALSE(assets.empty());
    const PackedBytes packed = assets.front().packed;
    ASSERT_GT(packed.size(), 2u);
    // A copy, so that a byte can be added without touching the table.
    std::vector<std::uint8_t> with_trailing(packed.begin(), packed.end());
    with_trailing.push_back(0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The first stream lacks its last byte. The second is complete but has one byte left over, so
    // reaching the end of the stream is not enough: the input must be used up as well.
    const Case cases[] = {
        {"truncated", {packed.begin(), packed.end() - 1}},
        {"trailing byte", with_trailing},
        {"garbage", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        // A damaged stream must give no value at all, not the part that could be decoded.
        EXPECT_FALSE(brotli_unpack(c.bytes).has_value()) << c.name;
    }
}

} // namespace
} // namespace quillarby::desktop
