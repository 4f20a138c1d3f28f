/*
 * Judges an address by its text alone: the scheme, then forbidden bytes, then the host. Nothing is
 * resolved or fetched.
 */
#include "https_url.h"

#include <algorithm>
#include <cctype>

namespace quillarby::desktop::updater {

bool is_https_url(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    // The length test comes first because std::equal would otherwise read past the end of a short
    // `url`.
    if (url.size() <= scheme.size() ||
        !std::equal(scheme.begin(), scheme.end(), url.begin(), [](char expected, char actual) {
            return expected == std::tolower(static_cast<unsigned char>(actual));
        })) {
        return false;
    }
    if (std::any_of(url.begin(), url.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte <= 0x20 || byte == 0x7f;
        })) {
        return false;
    }
    const auto rest = url.substr(scheme.size());
    const auto authority = rest.substr(0, rest.find_first_of("/?#"));
    // Whatever precedes the last "@" is not the host: "user@:443" leaves ":443", which is refused.
    const auto host = authority.substr(
        authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
    return !host.empty() && host.front() != ':';
}

} // namespace quillarby::desktop::updater
