// Checks the table packed from this build's web/dist against the folder itself.

#include "asset_packing.h"
#include "assets/asset_protocol.h"
#include "assets/content_security_policy.h"
#include "assets/embedded_assets.h"
#include "assets/page_policy.h"
#include "fixture_table.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace quillarby::desktop {
namespace {

namespace fs = std::filesystem;

/// Every file of web/dist, keyed by its "/"-rooted path.
std::map<std::string, std::vector<std::uint8_t>> dist_files() {
    // The folder path is a macro set by the build. The iterator throws if the folder does not
    // exist, so a missing web build fails the tests instead of giving an empty map.
    const fs::path dist = QUILLARBY_WEB_DIST;
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            // generic_string puts forward slashes in the key on every platform, which is the form
            // the table's paths use.
            files["/" + entry.path().lexically_relative(dist).generic_string()] = {
                std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
    }
    return files;
}

// Gives the sources of one directive from the answer's policy header, or an empty list when the
// answer has no such header.
std::vector<std::string> policy_directive(const AssetResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == "Content-Security-Policy") {
            ContentSecurityPolicy policy = parse_content_security_policy(value);
            return directive_named(policy, name).sources;
        }
    }
    return {};
}

class EmbeddedAssets : public ::testing::Test {
protected:
    const std::map<std::string, std::vector<std::uint8_t>> dist = dist_files();
    // Members are built in declaration order, and protocol is built from provider, so provider has
    // to stay above it.
    const AssetProvider provider{embedded_asset_table()};
    const AssetProtocol protocol{provider, std::string(testing::configured_policy)};
};

TEST_F(EmbeddedAssets, HoldsEveryFileOfTheWebBuildIn22BitWindowStreams) {
    // Guards against an empty or wrong folder, for which the loops below would pass without
    // checking anything.
    ASSERT_TRUE(dist.contains("/index.html"));
    const std::vector<PackedAsset> assets = provider.iter();
    // Equal counts rule out extra entries in the table; the second loop then finds any file that
    // is absent or differs.
    EXPECT_EQ(assets.size(), dist.size());
    for (const PackedAsset& asset : assets) {
        // Must stop the test here, because the next check reads the first byte. The expected low
        // bits are binary 1011: the lowest bit is 1 and the three above it are 101, which is 5,
        // giving a window of 22.
        ASSERT_FALSE(asset.packed.empty());
        // WBITS in the stream header: a set first bit and 5 in the next three mean 17 + 5.
        EXPECT_EQ(asset.packed[0] & 0x0F, 0x0B) << asset.path;
    }
    for (const auto& [path, bytes] : dist) {
        const auto unpacked = provider.get(path);
        ASSERT_TRUE(unpacked.has_value()) << path;
        EXPECT_EQ(*unpacked, bytes) << path;
    }
}

TEST_F(EmbeddedAssets, PolicySourcesAreTheScriptsDigestsInPathOrder) {
    std::vector<std::string> expected;
    std::vector<std::string> pages;
    for (const auto& [path, bytes] : dist) { // std::map: ascending byte order
        if (path.ends_with(".js")) {
            expected.push_back(packing::sha256_hash_source(bytes));
        }
        // Only files at the top level count as pages. In "/index.html" the sole slash is at index
        // 0, so the search from 1 finds nothing; "/assets/x.html" has another at index 7 and is
        // left out.
        if (path.ends_with(".html") && path.find('/', 1) == std::string::npos) {
            pages.push_back(path);
        }
    }
    std::vector<std::string> global;
    // A key that is not a page gets the global sources alone, which isolates the script digests
    // from anything a page might add.
    for (const PolicySource& source : provider.policy_sources("/assets/not-a-page.js")) {
        EXPECT_EQ(source.target, "script-src");
        global.emplace_back(source.text);
    }
    EXPECT_EQ(global, expected);
    EXPECT_EQ(pages, (std::vector<std::string>{"/chat.html", "/index.html", "/tray.html"}));
    for (const std::string& page : pages) {
        const auto* own = embedded_asset_table().page_sources.find(page);
        // A null result would mean the path is not known as a page. Found but empty means a known
        // page that adds no sources of its own.
        ASSERT_NE(own, nullptr) << page;
        EXPECT_TRUE(own->empty()) << page;
    }
}

TEST_F(EmbeddedAssets, PagesCarryTheDigestsAndOneNonceWhereTheyHaveInlineStyle) {
    // The configured policy has no script-src, only default-src 'self'. The answer is expected to
    // carry a script-src that starts with that 'self' and continues with the digests in provider
    // order.
    std::vector<std::string> script_src{"'self'"};
    for (const PolicySource& source : provider.policy_sources("/index.html")) {
        script_src.emplace_back(source.text);
    }
    const std::vector<std::string> configured_style{"'self'", "'unsafe-inline'"};
    for (const char* page : {"/index.html", "/chat.html", "/tray.html"}) {
        const AssetResponse response = protocol.answer(page);
        const std::string body(response.body.begin(), response.body.end());
        EXPECT_EQ(body.find(style_nonce_placeholder), std::string::npos) << page;
        EXPECT_EQ(policy_directive(response, "script-src"), script_src) << page;
        std::vector<std::string> style = policy_directive(response, "style-src");
        // The tray page is expected to keep the configured style sources unchanged, with no nonce
        // added.
        if (std::string_view(page) == "/tray.html") {
            EXPECT_EQ(style, configured_style);
            continue;
        }
        // Two configured sources plus the nonce; the next line indexes the third, so any other
        // size has to end the test.
        ASSERT_EQ(style.size(), 3u) << page;
        // The prefix 'nonce- with its opening quote is 7 characters and the closing quote is 1,
        // hence the 8. For 'nonce-abc', 11 characters long, this takes 3 characters from index 7:
        // abc.
        const std::string nonce = style[2].substr(7, style[2].size() - 8); // 'nonce-N'
        EXPECT_NE(body.find("nonce=\"" + nonce + "\""), std::string::npos) << page;
    }
}

TEST_F(EmbeddedAssets, ScriptsAndBinariesAreServedAsBuilt) {
    const std::vector<std::string> digests = [&] {
        std::vector<std::string> texts;
        for (const PolicySource& source : provider.policy_sources("/index.html")) {
            texts.emplace_back(source.text);
        }
        return texts;
    }();
    for (const auto& [path, bytes] : dist) {
        // Pages are skipped because they carry a policy header, and a nonce may be written into
        // their body, so they need not equal the built bytes.
        if (path.ends_with(".html")) {
            continue;
        }
        const AssetResponse response = protocol.answer(path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_TRUE(response.headers.empty()) << path;
        EXPECT_EQ(response.body, bytes) << path;
        if (path.ends_with(".js")) {
            // The digest is taken from the served body, since a browser hashes what it receives; a
            // script changed on the way out would no longer match the policy.
            const std::string digest = packing::sha256_hash_source(response.body);
            EXPECT_NE(std::find(digests.begin(), digests.end(), digest), digests.end()) << path;
        }
    }
}

} // namespace
} // namespace quillarby::desktop
