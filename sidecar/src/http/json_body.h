#pragma once
// The one JSON reader of the local API: request bodies, stored documents and WebSocket frames all
// go through it. It refuses nesting deeper than kMaxJsonDepth while parsing (before anything deep
// is built, so nothing later recurses through it) and numbers outside the double range.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace quillarby::sidecar {

/// The deepest nesting of arrays and objects accepted; every body of the API is far shallower.
inline constexpr std::size_t kMaxJsonDepth = 256;

struct JsonReadError {
    enum class Kind {
        Empty,     // nothing but white space
        Malformed, // not JSON, or a number out of range
        TooDeep,   // arrays/objects nested deeper than kMaxJsonDepth
    };
    Kind kind;
    /// A sentence for people ("JSON decode error: …").
    std::string message;
};

using JsonReadResult = std::variant<nlohmann::json, JsonReadError>;

/// Parses one complete JSON text (RFC 8259, no comments, nothing after the value). Any bytes
/// are accepted as input; every refusal is an answered error, never an exception (short of
/// running out of memory).
JsonReadResult read_json(std::string_view bytes);

} // namespace quillarby::sidecar
