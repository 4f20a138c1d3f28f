#pragma once
// Text helpers for bytes from outside: lossy UTF-8 decoding, UTF-16 to UTF-8, Unicode white
// space, lines and excerpts of long texts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::desktop {

/// `bytes` as valid UTF-8: each maximal ill-formed part (as far as it is a prefix of a valid
/// sequence, else one byte) becomes the replacement character U+FFFD; valid UTF-8 is returned
/// unchanged.
std::string decode_utf8_lossy(std::string_view bytes);

/// UTF-16 `text` as UTF-8: each unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view text);

/// True for the code points with the Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

/// `text` without Unicode White_Space at either end; inner white space stays. Bytes that are not
/// well-formed UTF-8 count as text.
std::string_view trim_white_space(std::string_view text);

/// The fields of `text` between runs of Unicode White_Space. Bytes that are not well-formed
/// UTF-8 count as text.
std::vector<std::string_view> split_white_space(std::string_view text);

/// The lines of `text`: split at line feeds, a carriage return before a line feed belongs to the
/// line ending, and an empty piece after a final line feed is no line.
std::vector<std::string_view> split_lines(std::string_view text);

/// How many characters of a text from outside an error text repeats at most.
inline constexpr std::size_t kQuotedTextLimit = 100;

/// `text` as an error text may quote it: unchanged when it has at most `limit` characters,
/// otherwise its first `limit` characters followed by "…". The cut never splits a UTF-8
/// sequence; bytes that are not well-formed UTF-8 count as characters.
std::string quoted_excerpt(std::string_view text, std::size_t limit = kQuotedTextLimit);

} // namespace quillarby::desktop
