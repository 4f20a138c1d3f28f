#pragma once

#include <string>

namespace quillarby::plugin_host::vst3 {

// The text form of a 16-byte class id: 32 upper-case hexadecimal digits, no braces or dashes.
// Bytes 0-3 are read as a little-endian 32-bit number, bytes 4-5 and 6-7 as little-endian 16-bit
// numbers, bytes 8-15 in order: on Windows the text of a published id's four words.
std::string uid_text(const char* bytes);

} // namespace quillarby::plugin_host::vst3
