// The manifest reader's table, and the check's decision on a manifest: no update, an offered
// release, or the error that fails the check.
#include "app_context.h"
#include "update_check.h"
#include "update_manifest.h"
#include "updater_test_support.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::updater {
namespace {

using testing::manifest_json;

struct ManifestCase {
    const char* name;
    std::string body;
    /// Empty when the manifest is read.
    std::string error;
};

void PrintTo(const ManifestCase& c, std::ostream* out) {
    *out << c.name;
}

// Adds the member or replaces it in an otherwise good manifest, so the outcome of a case depends
// on that one change.
std::string with(const std::string& key, const nlohmann::json& value) {
    auto manifest = nlohmann::json::parse(manifest_json());
    manifest[key] = value;
    return manifest.dump();
}

// Erasing a key that is not there does nothing, so a misspelt key would leave the manifest
// complete.
std::string without(const std::string& key) {
    auto manifest = nlohmann::json::parse(manifest_json());
    manifest.erase(key);
    return manifest.dump();
}

// A null value means "remove the member": ("url", nullptr) drops the url, while ("signature", 5)
// stores a number. A member that is literally null can therefore not be made with this function.
std::string entry_with(const std::string& key, const nlohmann::json& value) {
    auto manifest = nlohmann::json::parse(manifest_json());
    if (value.is_null()) {
        manifest["platforms"]["linux-x86_64"].erase(key);
    } else {
        manifest["platforms"]["linux-x86_64"][key] = value;
    }
    return manifest.dump();
}

// Several bodies would get past a plain JSON parse. The oversized one is still valid, with its
// padding before the closing brace, so only the size limit can refuse it. nlohmann::json skips a
// UTF-8 byte-order mark and keeps the last of two equal keys, so the reader has to refuse both
// itself. Unknown members are accepted, which lets a later format add some.
std::vector<ManifestCase> manifest_cases() {
    const std::string not_object = "The update manifest is not one JSON object.";
    const std::string good = manifest_json();
    return {
        {"complete", good, ""},
        {"without notes", without("notes"), ""},
        {"without date", without("pub_date"), ""},
        {"with members of a later format", with("minimum", "0.1.0"), ""},
        {"oversized", good.substr(0, good.size() - 1) + std::string(kMaxManifestBytes, ' ') + "}",
         "The update manifest is larger than 65536 bytes."},
        {"empty", "", not_object},
        {"not JSON", "version: 0.1.8", not_object},
        {"an array", "[" + good + "]", not_object},
        {"trailing text", good + "x", not_object},
        {"byte-order mark", "\xEF\xBB\xBF" + good, not_object},
        {"duplicate key", "{\"version\":\"0.1.8-beta.1\"," + good.substr(1), not_object},
        {"no version", without("version"), "The update manifest has no \"version\"."},
        {"version a number", with("version", 18), "The update manifest's \"version\" is not text."},
        {"version not semantic", with("version", "v0.1.8"),
         "The update manifest's version \"v0.1.8\" is not a semantic version."},
        {"notes not text", with("notes", nlohmann::json::array()),
         "The update manifest's \"notes\" is not text."},
        {"no platforms", without("platforms"), "The update manifest has no \"platforms\" object."},
        {"platforms an array", with("platforms", nlohmann::json::array()),
         "The update manifest has no \"platforms\" object."},
        {"entry not an object",
         with("platforms", {{"linux-x86_64", "https://downloads.example/p"}}),
         "The update manifest's platform \"linux-x86_64\" is not an object."},
        {"entry without url", entry_with("url", nullptr),
         "The update manifest has no platform \"linux-x86_64\" \"url\"."},
        {"entry without signature", entry_with("signature", nullptr),
         "The update manifest has no platform \"linux-x86_64\" \"signature\"."},
        {"signature not text", entry_with("signature", 5),
         "The update manifest's platform \"linux-x86_64\" \"signature\" is not text."},
    };
}

class ManifestReading : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestReading, ReadsOnlyTheDocumentedForm) {
    const auto manifest = read_update_manifest(GetParam().body);
    // The error text is compared, not just the failure, so a body refused for the wrong reason
    // fails the case.
    EXPECT_EQ(manifest ? std::string() : manifest.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ManifestReading, ::testing::ValuesIn(manifest_cases()));

// The parameterised suite is registered as Bodies/ManifestReading, so this plain test can use the
// same suite name.
TEST(ManifestReading, KeepsEveryMember) {
    const auto manifest = read_update_manifest(manifest_json());
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->version_text, "0.1.8-beta.1");
    // The pre-release part is split off without its hyphen, while version_text keeps the
    // manifest's own spelling.
    EXPECT_EQ(manifest->version, (SemVer{0, 1, 8, "beta.1", ""}));
    EXPECT_EQ(manifest->notes, "Fixes");
    EXPECT_EQ(manifest->pub_date, "2026-12-01T10:00:00Z");
    // Checked first because at() throws on a missing key.
    ASSERT_EQ(manifest->platforms.count("linux-x86_64"), 1u);
    EXPECT_EQ(manifest->platforms.at("linux-x86_64").url, testing::kPackageUrl);
}

struct DecisionCase {
    const char* name;
    std::string body;
    /// "offer", "none", or the check's error.
    std::string outcome;
};

void PrintTo(const DecisionCase& c, std::ostream* out) {
    *out << c.name;
}

// The test settings stand for a running 0.1.7-beta.2. Semantic versioning ranks 0.1.8 above it,
// yet a plain release is not offered. A manifest that names an acceptable version but fails in its
// address, signature or signed comment is an error, not "none", so a bad release cannot pass for
// being up to date.
std::vector<DecisionCase> decision_cases() {
    const std::string other_key(fixtures::package_sh_other_key_minisig);
    std::string forged_comment(fixtures::package_sh_minisig);
    // Both texts are 11 characters long; the comment stays well formed but no longer fits the
    // global signature. The check thus refuses it before any package is downloaded.
    forged_comment.replace(forged_comment.find("timestamp:1"), 11, "timestamp:2");
    return {
        {"a newer beta", manifest_json(), "offer"},
        {"the running beta", manifest_json("0.1.7-beta.2"), "none"},
        {"an older beta", manifest_json("0.1.6-beta.9"), "none"},
        {"a plain release", manifest_json("0.1.8"), "none"},
        // Refused versions are no update, whatever else the manifest holds.
        {"a refused version with a bad signature", manifest_json("0.1.8", "garbled"), "none"},
        {"no entry for this platform",
         with("platforms",
              {{"windows-x86_64", {{"url", "https://x.example/p"}, {"signature", ""}}}}),
         "The update has no package for linux-x86_64."},
        {"an http package",
         manifest_json("0.1.8-beta.1", fixtures::package_sh_minisig,
                       "http://downloads.example/p.sh"),
         "The update package's address is not an https address."},
        {"a package address without host",
         manifest_json("0.1.8-beta.1", fixtures::package_sh_minisig, "https:///p.sh"),
         "The update package's address is not an https address."},
        {"an empty signature", manifest_json("0.1.8-beta.1", ""),
         "The update signature is not a minisign signature."},
        {"a signature that is not base64", entry_with("signature", "not base64!"),
         "The update signature is not base64."},
        {"a garbled signature", manifest_json("0.1.8-beta.1", "untrusted comment: x\nRUR=\n"),
         "The update signature is not a minisign signature."},
        {"another key's signature", manifest_json("0.1.8-beta.1", other_key),
         "The update signature was made with another key."},
        {"a forged trusted comment", manifest_json("0.1.8-beta.1", forged_comment),
         "The update signature's trusted comment does not match its signature."},
        // A genuine signature of another release: its comment names 0.1.7-beta.3.
        {"a package signed for another version",
         manifest_json("0.1.8-beta.1", fixtures::package_sh_other_release_minisig),
         "The update signature is not for version 0.1.8-beta.1."},
        {"a newer version announced with this release's package", manifest_json("0.1.9-beta.1"),
         "The update signature is not for version 0.1.9-beta.1."},
        {"the signed package under another file name",
         manifest_json("0.1.8-beta.1", fixtures::package_sh_minisig,
                       "https://downloads.example/0.1.8-beta.1/older.sh"),
         "The update signature is not for the package "
         "https://downloads.example/0.1.8-beta.1/older.sh."},
        {"the signed package's name as a query only",
         manifest_json("0.1.8-beta.1", fixtures::package_sh_minisig,
                       "https://downloads.example/get?file=package.sh"),
         "The update signature is not for the package "
         "https://downloads.example/get?file=package.sh."},
    };
}

class ReleaseDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ReleaseDecision, OffersOnlyANewerSignedHttpsRelease) {
    const auto offered = offered_release(GetParam().body, testing::test_settings());
    // The result has three states: a failure, success with an empty value (no update), and success
    // with a release. `!offered` has to be tested first, because `*offered` is only meaningful on
    // success.
    const std::string outcome =
        !offered ? offered.error() : (*offered ? std::string("offer") : std::string("none"));
    EXPECT_EQ(outcome, GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(Manifests, ReleaseDecision, ::testing::ValuesIn(decision_cases()));

// Each setting lacks or spoils one thing. "%%%%" fails at the base64 step, while an encoded
// signature file passes that step and fails when read as a key, so the two errors are told apart.
TEST(UpdaterSettingsReading, RefusesABrokenConfiguration) {
    const SemVer version{0, 1, 7, "beta.2", ""};
    // The setting holds the whole key file, comment line included, encoded in base64 once more.
    const auto key = testing::encode_base64(fixtures::update_key_pub);
    const std::vector<std::pair<nlohmann::json, std::string>> cases = {
        {nlohmann::json::array(), "The updater is not configured."},
        {{{"pubkey", key}}, "The updater has no update endpoint."},
        {{{"endpoints", nlohmann::json::array()}, {"pubkey", key}},
         "The updater has no update endpoint."},
        {{{"endpoints", {"http://updates.example/u.json"}}, {"pubkey", key}},
         "An update endpoint is not an https address."},
        {{{"endpoints", {testing::kEndpoint}}}, "The updater has no public key."},
        {{{"endpoints", {testing::kEndpoint}}, {"pubkey", "%%%%"}},
         "The update key is not base64."},
        {{{"endpoints", {testing::kEndpoint}},
          {"pubkey", testing::encode_base64(fixtures::package_sh_minisig)}},
         "The update key is not a minisign public key."},
    };
    for (const auto& [setting, error] : cases) {
        const auto settings = read_updater_settings(setting, "linux-x86_64", version);
        ASSERT_FALSE(settings) << setting.dump();
        EXPECT_EQ(settings.error(), error) << setting.dump();
    }
    // A complete setting must be accepted, or a reader that refuses everything would pass the
    // cases above.
    EXPECT_TRUE(read_updater_settings(testing::updater_setting(), "linux-x86_64", version));
}

TEST(UpdaterSettingsReading, TheConfiguredAddressIsTheWindowsOneAndAPlatformMayBringItsOwn) {
    const SemVer version{0, 1, 7, "beta.2", ""};
    // The setting comes from the program's own configuration rather than a fixture, so changing
    // the configured address there can fail this test.
    const auto context = build_app_context(nullptr);
    const auto& configured = context.config.plugin_settings.at("updater");
    const std::string configured_endpoint = configured.at("endpoints")[0];
    EXPECT_TRUE(configured_endpoint.ends_with("/beta/updates/windows-x86_64.json"))
        << configured_endpoint;
    const std::string own = "https://updates.example/beta/updates/linux-x86_64.json";
    const std::string test_key = testing::encode_base64(fixtures::update_key_pub);
    const nlohmann::json test_setting = {{"endpoints", {"https://127.0.0.1:47813/u.json"}},
                                         {"pubkey", test_key}};
    // The cases show the precedence: a test setting wins over a platform's address, which wins
    // over the configured one. The platform's address replaces only the endpoint and keeps the
    // configured key; a test setting brings both its endpoint and its key.
    const struct {
        const char* name;
        std::optional<std::string> platform_endpoint;
        std::optional<nlohmann::json> test;
        std::string endpoint;
        std::string pubkey;
    } cases[] = {
        {"the configured setting", std::nullopt, std::nullopt, configured_endpoint,
         configured.at("pubkey")},
        {"a platform's own address", own, std::nullopt, own, configured.at("pubkey")},
        {"a test build's setting", own, test_setting, "https://127.0.0.1:47813/u.json", test_key},
    };
    for (const auto& c : cases) {
        const nlohmann::json setting =
            effective_updater_setting(configured, c.platform_endpoint, c.test);
        EXPECT_EQ(setting.at("pubkey"), c.pubkey) << c.name;
        // The merged setting must also be one the reader accepts, with exactly one endpoint left,
        // so the configured address does not stay behind as a second choice.
        const auto settings = read_updater_settings(setting, "linux-x86_64", version);
        ASSERT_TRUE(settings) << c.name << ": " << settings.error();
        EXPECT_EQ(settings->endpoints, std::vector<std::string>{c.endpoint}) << c.name;
    }
    // An address is used as it stands: nothing in it is replaced.
    const nlohmann::json templated = {{"endpoints", {"{{platform}}://updates.example/u.json"}},
                                      {"pubkey", test_key}};
    // The platform is given as "https" on purpose: if {{platform}} were replaced, the address
    // would become a valid https one and be accepted.
    EXPECT_FALSE(read_updater_settings(templated, "https", version));
    // No configured setting: a platform's address alone makes none.
    EXPECT_EQ(effective_updater_setting(nullptr, own, std::nullopt), nullptr);
}

} // namespace
} // namespace quillarby::desktop::updater
