/*
 * Extracts the token from an Authorization value and compares it with the expected one.
 */
#include "http/auth.h"

#include "security/token.h"

#include <algorithm>
#include <cctype>

namespace quillarby::sidecar {

// Returns a view into `authorization`, which must outlive it. The length test comes first because
// the index and the scheme comparison read seven characters. "BEARER  abc " gives "abc".
std::optional<std::string_view> bearer_token(std::string_view authorization) {
    constexpr std::string_view scheme = "bearer";
    if (authorization.size() <= scheme.size() || authorization[scheme.size()] != ' ' ||
        !std::equal(scheme.begin(), scheme.end(), authorization.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        })) {
        return std::nullopt;
    }
    std::string_view token = authorization.substr(scheme.size() + 1);
    while (!token.empty() && token.front() == ' ') {
        token.remove_prefix(1);
    }
    while (!token.empty() && token.back() == ' ') {
        token.remove_suffix(1);
    }
    if (token.empty()) {
        return std::nullopt;
    }
    return token;
}

// An empty expected token authorizes nobody, so an unset token does not open the server.
bool is_authorized(std::string_view authorization, std::string_view token) {
    const auto offered = bearer_token(authorization);
    return offered && !token.empty() && constant_time_equals(*offered, token);
}

} // namespace quillarby::sidecar
