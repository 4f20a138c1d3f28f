/*
 * Checks which remote versions accept_beta_update offers to an installed one, and how parse_semver
 * splits or refuses version text. Most policy tests pass their texts through version(), so they
 * rest on the parser as well; one fills the remote SemVer by hand to give the policy a pre-release
 * text directly. The table runs against one fixed current version, and the tests after it vary the
 * current version.
 */
#include "semver.h"
#include "update_policy.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

// A text that does not parse is recorded as a failure without ending the test, which goes on with
// a default SemVer{}; a policy failure reported after it may be a mere consequence.
SemVer version(const char* text) {
    auto parsed = parse_semver(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(SemVer{});
}

struct PolicyCase {
    const char* remote;
    bool offered;
};

void PrintTo(const PolicyCase& c, std::ostream* out) {
    *out << c.remote;
}

class BetaUpdatePolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(BetaUpdatePolicy, DecidesAgainstTheRunningBeta) {
    EXPECT_EQ(accept_beta_update(version("0.1.7-beta.2"), version(GetParam().remote)),
              GetParam().offered)
        << GetParam().remote;
}

// Major, minor and patch decide before the beta number: 0.0.99-beta.99 loses to 0.1.7 on the minor
// number. 4294967295 is the largest 32-bit value; one more is refused, not wrapped to 0.
INSTANTIATE_TEST_SUITE_P(
    Releases, BetaUpdatePolicy,
    ::testing::Values(PolicyCase{"0.1.7-beta.3", true}, PolicyCase{"0.1.7-beta.2", false},
                      PolicyCase{"0.1.7-beta.1", false}, PolicyCase{"0.1.8-beta.0", true},
                      PolicyCase{"0.1.6-beta.9", false}, PolicyCase{"0.2.0-beta.1", true},
                      PolicyCase{"0.0.9-beta.9", false}, PolicyCase{"1.0.0-beta.1", true},
                      PolicyCase{"0.1.8", false}, PolicyCase{"0.1.8-rc.1", false},
                      PolicyCase{"0.1.8-Beta.1", false}, PolicyCase{"0.1.8-beta", false},
                      PolicyCase{"0.1.8-beta.1.2", false}, PolicyCase{"0.1.8-beta.x", false},
                      PolicyCase{"0.1.8-beta.1+build.7", false},
                      PolicyCase{"0.1.7-beta.4294967295", true},
                      PolicyCase{"0.1.7-beta.4294967296", false},
                      PolicyCase{"0.0.99-beta.99", false}, PolicyCase{"0.9.0-beta.0", true}));

TEST(BetaUpdatePolicyCurrent, IgnoresTheRunningPreRelease) {
    for (const char* current : {"0.1.7", "0.1.7-beta.5", "0.1.7-rc.1+x"}) {
        // Accepted even when beta.5 is running: with equal major, minor and patch, the current
        // version's pre-release text does not change the answer.
        EXPECT_TRUE(accept_beta_update(version(current), version("0.1.7-beta.3"))) << current;
        EXPECT_FALSE(accept_beta_update(version(current), version("0.1.7-beta.2"))) << current;
    }
}

TEST(BetaUpdatePolicyCurrent, MajorDecidesAlone) {
    EXPECT_FALSE(accept_beta_update(version("1.0.0-beta.2"), version("0.99.99-beta.9")));
    // 2.0.0 wins although its minor, patch and beta numbers are all lower.
    EXPECT_TRUE(accept_beta_update(version("1.9.9-beta.2"), version("2.0.0-beta.0")));
}

TEST(BetaUpdatePolicyCurrent, ReadsThePreReleaseTextAsGiven) {
    // A "+" right after "beta." is dropped before the number is read; other forms are refused.
    SemVer remote{0, 1, 7, "beta.+3", ""};
    EXPECT_TRUE(accept_beta_update(version("0.1.7-beta.2"), remote));
    remote.pre_release = "beta.+";
    EXPECT_FALSE(accept_beta_update(version("0.1.7-beta.2"), remote));
    remote.pre_release = "beta.-3";
    EXPECT_FALSE(accept_beta_update(version("0.1.7-beta.2"), remote));
}

TEST(SemVerParse, ReadsTheParts) {
    EXPECT_EQ(parse_semver("0.1.7-beta.2"), (SemVer{0, 1, 7, "beta.2", ""}));
    EXPECT_EQ(parse_semver("10.20.30-rc.1+build.7"), (SemVer{10, 20, 30, "rc.1", "build.7"}));
    EXPECT_EQ(parse_semver("1.2.3+001"), (SemVer{1, 2, 3, "", "001"}));
    // 2^64 - 1 is the largest part that fits; the next number is among the refused texts below.
    EXPECT_EQ(parse_semver("18446744073709551615.0.0"),
              (SemVer{18446744073709551615ull, 0, 0, "", ""}));
}

TEST(SemVerParse, RefusesMalformedVersions) {
    for (const char* text :
         {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.3-", "1.2.3+", "1.2.3-beta..1",
          "1.2.3-beta.01", "1.2.3-be_ta", " 1.2.3", "18446744073709551616.0.0", "1.-2.3"}) {
        EXPECT_FALSE(parse_semver(text)) << text;
    }
}

} // namespace
} // namespace quillarby::desktop
