#pragma once

#include "vst2_abi.h"

#include <cstdint>
#include <string>

namespace quillarby::plugin_host {

// A shell lists at most this many classes; the next non-zero id fails the listing.
inline constexpr std::uint32_t max_vst2_shell_classes = 19999;

// The text a plug-in wrote into one of our 256-byte buffers: at most its first 255 bytes, up to
// the first zero byte. The bytes are kept as they are (plug-ins often write a legacy code page).
std::string text_from_plugin_buffer(const char (&buffer)[vst2::string_buffer_bytes]);

// One dispatcher call with a zero-filled 256-byte buffer as ptr; the call's result is ignored.
std::string vst2_query_string(vst2::AEffect& effect, std::int32_t opcode);

// --class-id of a capture: the C library's unsigned 64-bit decimal conversion (leading blanks and
// a sign accepted). No digits or a value beyond 64 bits throw as that conversion does (the run
// reports "host_error"); text after the number or a value above 32 bits fail with
// "invalid_class_id".
std::uint32_t parse_vst2_class_id(const std::string& text);

// The record of the opened effect as a plain class: uniqueID's 32 bits in unsigned decimal, its
// effect name (or product string when that is empty), the vendor and its category.
std::string vst2_plain_class_record(vst2::AEffect& effect, const std::string& vendor);

// The records of a shell's classes, joined by "," and closed with "]" after the opening "[",
// as effShellGetNextPlugin names them. Fails with "duplicate_class_id" or "invalid_class_count".
std::string vst2_shell_classes(vst2::AEffect& effect, const std::string& vendor);

} // namespace quillarby::plugin_host
