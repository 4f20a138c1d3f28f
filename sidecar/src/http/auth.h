#pragma once
// The bearer-token check of every HTTP request.

#include <optional>
#include <string_view>

namespace quillarby::sidecar {

/// The token of an `Authorization: Bearer <token>` value (scheme name in any case); nothing for
/// another scheme or an empty token.
std::optional<std::string_view> bearer_token(std::string_view authorization);

/// True when the Authorization value carries exactly `token` (compared in constant time).
bool is_authorized(std::string_view authorization, std::string_view token);

} // namespace quillarby::sidecar
