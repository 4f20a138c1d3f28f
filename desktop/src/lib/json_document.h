#pragma once
// Reading a JSON document strictly: exactly one JSON value with nothing but JSON white space
// around it, no byte-order mark (which nlohmann's parser would skip silently), and arrays and
// objects nested no deeper than `kMaxJsonNesting` (json_nesting_limit.h).

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace quillarby::desktop {

/// True when `text` starts with the UTF-8 byte-order mark.
bool starts_with_byte_order_mark(std::string_view text);

/// The document's value, or nothing when the text is not exactly one JSON value in UTF-8
/// (a byte-order mark, a syntax error, invalid UTF-8, trailing text or nesting beyond the limit).
/// The nesting is checked while the text is read, so no deep value is ever built.
std::optional<nlohmann::json> parse_json_document(std::string_view text);

} // namespace quillarby::desktop
