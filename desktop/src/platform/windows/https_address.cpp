#include "https_address.h"

#include "utf16_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace quillarby::desktop::windows_host {
namespace {

constexpr std::string_view kSchemeEnd = "://";

bool has_space_or_control(std::string_view url) {
    return std::any_of(url.begin(), url.end(), [](char c) {
        // Without the cast, bytes of UTF-8 text above 0x7F could be negative where `char` is
        // signed, and would count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// Only `text` is lowered, so `lower` must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool is_scheme(std::string_view scheme) {
    return !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme.front())) != 0 &&
           std::all_of(scheme.begin(), scheme.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' ||
                      c == '.';
           });
}

/// The port of ":digits" (1 to 65535), or nothing.
std::optional<std::uint16_t> port_of(std::string_view digits) {
    // The limit of five digits keeps `std::stoi` within range; 65536 passes here and is refused
    // below. Leading zeros are accepted, so "00443" is 443.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return std::nullopt;
    }
    const int port = std::stoi(std::string(digits));
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

} // namespace

Result<HttpsAddress> parse_https_address(std::string_view url) {
    std::string quoted(1, '"');
    quoted.append(url).push_back('"');
    const auto invalid = [&] { return failure("Not a valid address: " + quoted); };
    if (url.empty() || has_space_or_control(url)) {
        return invalid();
    }
    const auto scheme_end = url.find(kSchemeEnd);
    // A malformed scheme is reported as an invalid address; a well-formed one other than https
    // gets its own message below.
    if (scheme_end == std::string_view::npos || !is_scheme(url.substr(0, scheme_end))) {
        return invalid();
    }
    if (!equals_ignoring_case(url.substr(0, scheme_end), "https")) {
        return failure("Only https addresses are allowed: " + quoted);
    }
    const std::string_view rest = url.substr(scheme_end + kSchemeEnd.size());
    // With no delimiter the search gives `npos`, and the minimum makes the authority run to the
    // end.
    const auto authority_end = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string_view authority = rest.substr(0, authority_end);
    // Looks at the authority alone, so an "@" in the path or query is allowed.
    if (authority.find('@') != std::string_view::npos) {
        return failure("The address must not carry a user name or password: " + quoted);
    }

    std::string_view host = authority;
    std::string_view port_text;
    if (authority.starts_with('[')) {
        // An IPv6 literal: "[address]" then maybe ":port".
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return invalid();
        }
        // The brackets stay part of the host: "[::1]:8443" gives "[::1]" and "8443". The colons
        // inside them must not be taken for the port's.
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(':')) {
                return invalid();
            }
            port_text = after.substr(1);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port_text = authority.substr(colon + 1);
    }
    if (host.empty() || host == "[]") {
        return failure("The address names no host: " + quoted);
    }
    HttpsAddress address;
    // A colon with nothing after it leaves `port_text` empty too, so "host:" is told apart here
    // and refused, while "host" keeps the default port.
    if (!port_text.empty() || authority.ends_with(':')) {
        const auto port = port_of(port_text);
        if (!port) {
            return invalid();
        }
        address.port = *port;
    }
    address.host = wide_from_utf8(host);

    // The fragment stays with the client; path and query go to the server.
    std::string_view target = rest.substr(authority_end);
    target = target.substr(0, std::min(target.find('#'), target.size()));
    address.path_and_query = wide_from_utf8(target);
    if (address.path_and_query.empty() || address.path_and_query.front() != L'/') {
        address.path_and_query.insert(0, L"/");
    }
    return address;
}

} // namespace quillarby::desktop::windows_host
