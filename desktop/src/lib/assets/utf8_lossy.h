#pragma once
// Reads bytes as UTF-8 the forgiving way: each maximal invalid part becomes U+FFFD.

#include <string>
#include <string_view>

namespace quillarby::desktop {

/// `bytes` with every ill-formed sequence (as far as it is a prefix of a valid one, else one
/// byte) replaced by the replacement character U+FFFD; valid UTF-8 is returned unchanged.
std::string utf8_lossy(std::string_view bytes);

} // namespace quillarby::desktop
