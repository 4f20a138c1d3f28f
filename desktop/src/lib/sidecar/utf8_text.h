#pragma once
// Text helpers for what the sidecar writes: lossy UTF-8 decoding, Unicode white space, lines.

#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop::sidecar {

/// `bytes` as valid UTF-8: each maximal invalid sequence becomes U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

/// UTF-16 `text` as UTF-8: each unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view text);

/// `text` (valid UTF-8) without Unicode White_Space at both ends.
std::string_view trim_white_space(std::string_view text);

/// The fields of `text` (valid UTF-8) between runs of Unicode White_Space.
std::vector<std::string_view> split_white_space(std::string_view text);

/// The lines of `text`: split at line feeds, a carriage return before a line feed belongs to the
/// line ending, and an empty piece after a final line feed is no line.
std::vector<std::string_view> split_lines(std::string_view text);

} // namespace quillarby::desktop::sidecar
