#pragma once
// The one kind of address the WinHTTP clients connect to: https with a host, split into the
// parts that WinHTTP asks for. Anything else is refused before a connection is made.

#include "result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillarby::desktop::windows_host {

struct HttpsAddress {
    std::wstring host;
    std::uint16_t port = 443;
    /// The path with its query ("/" when the address has none).
    std::wstring path_and_query;
    bool operator==(const HttpsAddress&) const = default;
};

/// Splits an absolute "https://host[:port][/path][?query]" address. Refused: another scheme, no
/// host, a user name or password, white space or control characters anywhere (they could change
/// the request line), text that is not an address.
Result<HttpsAddress> parse_https_address(std::string_view url);

} // namespace quillarby::desktop::windows_host
