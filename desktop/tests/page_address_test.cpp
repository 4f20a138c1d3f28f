// The scheme and host that the page-load report takes from a page's address.

#include "page_bridge/page_address.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

struct AddressCase {
    std::string_view uri;
    PageAddress expected;
};

TEST(PageAddress, SplitsSchemeAndHost) {
    const AddressCase cases[] = {
        {"quillarby://localhost/index.html", {"quillarby", "localhost"}},
        {"quillarby://localhost", {"quillarby", "localhost"}},
        {"QUILLARBY://LocalHost/chat.html?x=1#y", {"quillarby", "localhost"}},
        {"http://127.0.0.1:1420/", {"http", "127.0.0.1"}},
        {"https://user:secret@example.test:8443/path", {"https", "example.test"}},
        {"http://[::1]:8080/", {"http", "[::1]"}},
        {"http://host?query", {"http", "host"}},
        {"http://host#part", {"http", "host"}},
        {"about:blank", {"about", ""}},
        {"data:text/html,<p>", {"data", ""}},
    };
    for (const auto& [uri, expected] : cases) {
        EXPECT_EQ(page_address_of(uri), expected) << uri;
    }
}

TEST(PageAddress, AnAddressWithoutSchemeGivesNothing) {
    for (const std::string_view uri : {"", "index.html", "/index.html", ":no-scheme", "1http://x",
                                       "ht tp://x/", "//localhost/index.html"}) {
        EXPECT_EQ(page_address_of(uri), PageAddress{}) << uri;
    }
}

} // namespace
} // namespace quillarby::desktop
