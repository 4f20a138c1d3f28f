/*
 * Cuts the scheme and host out of an address by text searches alone, narrowing one view step by
 * step without decoding escapes.
 */
#include "page_bridge/page_address.h"

#include <algorithm>
#include <cctype>

namespace quillarby::desktop {
namespace {

bool is_scheme_char(char c) {
    // The cast matters because a negative char is undefined behaviour for isalnum.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

PageAddress page_address_of(std::string_view uri) {
    const auto colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        std::isalpha(static_cast<unsigned char>(uri[0])) == 0 ||
        !std::all_of(uri.begin(), uri.begin() + static_cast<std::ptrdiff_t>(colon),
                     is_scheme_char)) {
        return {};
    }
    PageAddress address{lower(uri.substr(0, colon)), {}};
    auto rest = uri.substr(colon + 1);
    // "about:blank" stops here with the scheme "about" and an empty host.
    if (rest.substr(0, 2) != "//") {
        return address;
    }
    rest.remove_prefix(2);
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (!authority.empty() && authority.front() == '[') {
        // An IPv6 literal keeps its brackets; a port may follow them.
        const auto close = authority.find(']');
        address.host = lower(
            authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
        return address;
    }
    address.host = lower(authority.substr(0, authority.find(':')));
    return address;
}

} // namespace quillarby::desktop
