#pragma once
// Unpacks one brotli stream of the asset table.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillarby::desktop {

/// The decoded bytes of `packed`, or nothing when the stream does not decode completely (a
/// corrupt or truncated stream, or bytes left over after its end). Input and output pass
/// through 4,096-byte windows; the result's capacity starts at the packed length.
std::optional<std::vector<std::uint8_t>> brotli_unpack(std::span<const std::uint8_t> packed);

} // namespace quillarby::desktop
