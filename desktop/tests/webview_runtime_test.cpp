// Choosing the installed web-view runtime from the versions its client keys report.

#include "webview_runtime.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

// Exactly four parts of digits are accepted, with no sign, blank or spare dot, and all zeros count
// as no version. 1234567890 would fit in 32 bits but is refused, so the limit for a part lies
// below that.
TEST(WebViewRuntime, ReadsOnlyVersionsOfAnInstalledRuntime) {
    const std::pair<const char*, std::optional<RuntimeVersion>> cases[] = {
        {"120.0.2210.91", RuntimeVersion{120, 0, 2210, 91}},
        {"1.0.0.0", RuntimeVersion{1, 0, 0, 0}},
        {"0.0.0.0", std::nullopt},
        {"", std::nullopt},
        {"120.0.2210", std::nullopt},
        {"120.0.2210.91.1", std::nullopt},
        {"120..2210.91", std::nullopt},
        {"120.0.2210.91.", std::nullopt},
        {"120.0.2210.x", std::nullopt},
        {"-1.0.0.0", std::nullopt},
        {"1234567890.0.0.0", std::nullopt},
        {" 120.0.2210.91", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_runtime_version(text), expected) << text;
    }
}

// Entries that do not parse are skipped, and with none left there is no result. As texts, 99 would
// sort after 120 and 91 after 100; the numeric order picks 120.0.2210.91 and 120.0.2210.100.
TEST(WebViewRuntime, PicksTheNewestInstalledVersion) {
    using Reported = std::vector<std::string>;
    const std::pair<Reported, std::optional<std::string>> cases[] = {
        {{}, std::nullopt},
        {{"0.0.0.0", ""}, std::nullopt},
        {{"120.0.2210.91", "0.0.0.0"}, "120.0.2210.91"},
        {{"0.0.0.0", "119.0.2151.97"}, "119.0.2151.97"},
        // Compared part by part as numbers, not as texts.
        {{"99.0.1150.55", "120.0.2210.91"}, "120.0.2210.91"},
        {{"120.0.2210.100", "120.0.2210.91"}, "120.0.2210.100"},
    };
    for (const auto& [reported, expected] : cases) {
        EXPECT_EQ(newest_runtime_version(reported), expected);
    }
}

} // namespace
} // namespace quillarby::desktop
