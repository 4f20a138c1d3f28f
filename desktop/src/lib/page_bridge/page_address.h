#pragma once
// The scheme and host of a page's address, as the page-load report names them.

#include <string>
#include <string_view>

namespace quillarby::desktop {

struct PageAddress {
    /// Lower case; empty when the address has none.
    std::string scheme;
    /// Without user information or port; empty when the address has no authority.
    std::string host;
    bool operator==(const PageAddress&) const = default;
};

/// Splits `uri` into its scheme and host ("quillarby://localhost/index.html" gives "quillarby"
/// and "localhost"). An address without a valid scheme gives two empty texts.
PageAddress page_address_of(std::string_view uri);

} // namespace quillarby::desktop
