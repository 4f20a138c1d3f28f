// The https addresses that the WinHTTP clients accept, split for WinHTTP, and those they refuse.

#include "https_address.h"
#include "utf16_text.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::windows_host {

void PrintTo(const HttpsAddress& address, std::ostream* out) {
    *out << utf8_from_wide(address.host) << " port " << address.port << " "
         << utf8_from_wide(address.path_and_query);
}

namespace {

struct Accepted {
    std::string url;
    HttpsAddress address;
};

TEST(HttpsAddress, SplitsAnHttpsAddressIntoHostPortAndPathWithQuery) {
    const Accepted cases[] = {
        {"https://updates.example.com/beta/updates/windows-x86_64.json",
         {L"updates.example.com", 443, L"/beta/updates/windows-x86_64.json"}},
        {"https://127.0.0.1:8443/feedback", {L"127.0.0.1", 8443, L"/feedback"}},
        {"HTTPS://Example.com", {L"Example.com", 443, L"/"}},
        {"https://example.com?kind=bug", {L"example.com", 443, L"/?kind=bug"}},
        {"https://example.com/a/b?x=1&y=2#part", {L"example.com", 443, L"/a/b?x=1&y=2"}},
        {"https://example.com/%E5%A3%B0", {L"example.com", 443, L"/%E5%A3%B0"}},
        {"https://[::1]:9443/feedback", {L"[::1]", 9443, L"/feedback"}},
        {"https://example.com:65535#top", {L"example.com", 65535, L"/"}},
    };
    for (const auto& [url, expected] : cases) {
        const auto address = parse_https_address(url);
        ASSERT_TRUE(address) << url << ": " << address.error();
        EXPECT_EQ(*address, expected) << url;
    }
}

struct Refused {
    std::string url;
    std::string error;
};

TEST(HttpsAddress, RefusesEverythingButAPlainHttpsAddress) {
    const Refused cases[] = {
        {"http://example.com/feedback",
         "Only https addresses are allowed: \"http://example.com/feedback\""},
        {"ftp://example.com/file", "Only https addresses are allowed: \"ftp://example.com/file\""},
        {"https://user:secret@example.com/", "The address must not carry a user name or password: "
                                             "\"https://user:secret@example.com/\""},
        {"https://example.com/a b", "Not a valid address: \"https://example.com/a b\""},
        {"https://example.com/\r\nX-Injected: 1",
         "Not a valid address: \"https://example.com/\r\nX-Injected: 1\""},
        {"example.com/feedback", "Not a valid address: \"example.com/feedback\""},
        {"", "Not a valid address: \"\""},
        {"https://example.com:0/", "Not a valid address: \"https://example.com:0/\""},
        {"https://example.com:65536/", "Not a valid address: \"https://example.com:65536/\""},
        {"https://example.com:/", "Not a valid address: \"https://example.com:/\""},
        {"https://example.com:44x/", "Not a valid address: \"https://example.com:44x/\""},
        {"https://[::1/", "Not a valid address: \"https://[::1/\""},
        {"https:///feedback", "The address names no host: \"https:///feedback\""},
        {"https://:443/feedback", "The address names no host: \"https://:443/feedback\""},
    };
    for (const auto& [url, error] : cases) {
        const auto address = parse_https_address(url);
        ASSERT_FALSE(address) << url;
        EXPECT_EQ(address.error(), error) << url;
    }
}

} // namespace
} // namespace quillarby::desktop::windows_host
