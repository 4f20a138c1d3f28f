#pragma once
// The bearer token of the local API: made fresh per start from the system's cryptographic random
// source, written as URL-safe text, and compared in constant time.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quillarby::sidecar {

/// Random bytes in the token (256 bits).
inline constexpr std::size_t kTokenBytes = 32;

/// Base64 with the URL-safe alphabet of RFC 4648 section 5 and no "=" padding.
std::string base64url_encode(std::span<const unsigned char> bytes);
std::string base64url_encode(std::string_view text);

/// A fresh token: kTokenBytes random bytes, base64url without padding (43 characters).
/// Throws std::runtime_error when the random source fails.
std::string generate_token();

/// Equality whose running time does not depend on where the texts differ.
bool constant_time_equals(std::string_view a, std::string_view b);

} // namespace quillarby::sidecar
