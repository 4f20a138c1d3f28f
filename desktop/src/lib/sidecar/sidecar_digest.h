#pragma once
// The integrity check of the sidecar file: SHA-256 over the opened file, compared with the digest
// built into this program.

#include "sidecar/child_process.h"

#include <string>
#include <string_view>

namespace quillarby::desktop::sidecar {

/// The error of a start whose built-in digest is not a digest (`is_valid_digest_text`).
inline constexpr std::string_view kMissingDigestMessage =
    "Release sidecar integrity digest is missing or invalid.";

/// True when `digest` has exactly 64 characters, each 0-9, a-f or A-F.
bool is_valid_digest_text(std::string_view digest);

/// The SHA-256 digest of `data` as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view data);

/// The SHA-256 digest of the whole file, read from its current position in chunks of at most
/// 64 KiB into one reusable buffer, as 64 lower-case hexadecimal digits; or the read error text.
Result<std::string> sha256_hex(ExecutableFile& file);

/// True when the two digests have the same digits, ignoring ASCII letter case.
bool digests_match(std::string_view expected, std::string_view actual);

} // namespace quillarby::desktop::sidecar
