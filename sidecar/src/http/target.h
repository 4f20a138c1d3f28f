#pragma once
// Splitting a request target into its path and its decoded query parameters (Boost.URL).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillarby::sidecar {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

struct Target {
    /// The path as sent (still percent-encoded), always beginning with "/".
    std::string path;
    /// Query parameters in order, names and values decoded ("+" is a space).
    QueryParams query;
};

/// Decodes %XX escapes (and "+" as a space when asked); nothing when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space = false);

/// Parses an origin-form target ("/path?query"); nothing when it is not one or an escape in it is
/// malformed.
std::optional<Target> parse_target(std::string_view target);

/// The path's segments between "/" characters, still encoded ("/a/b" → "a", "b"; "/" → none).
std::vector<std::string_view> split_path(std::string_view path);

} // namespace quillarby::sidecar
