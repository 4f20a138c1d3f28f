#pragma once
// Standard base64 (RFC 4648 alphabet with "+" and "/", "=" padding), decoded strictly: no white
// space, no missing or surplus padding, no stray bits in the last group.

#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::updater {

/// The decoded bytes, or nothing when `text` is not exactly one padded base64 text.
std::optional<std::string> decode_base64(std::string_view text);

} // namespace quillarby::desktop::updater
