#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillarby::plugin_host {

// UTF-16 to UTF-8, as the system's converter does it with no flags: an unpaired surrogate becomes
// U+FFFD. Empty in, empty out.
std::string to_utf8(std::u16string_view text);

// UTF-8 to UTF-16 for paths and window texts we hand to the system; invalid bytes become U+FFFD.
std::u16string to_utf16(std::string_view text);

// Reads a signed 32-bit decimal integer the way the C library does for option values: leading
// white space skipped, an optional sign, then digits; anything after the digits is ignored.
// No digits throws std::invalid_argument; a value beyond 32 bits throws std::out_of_range.
std::int32_t parse_decimal_int32(std::u16string_view text);

} // namespace quillarby::plugin_host
