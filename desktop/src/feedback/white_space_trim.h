#pragma once
// Trimming of Unicode white space (the White_Space property: ASCII blanks and controls, the
// no-break and ideographic spaces, the line and paragraph separators, …) from UTF-8 text.

#include <string_view>

namespace quillarby::desktop::feedback {

/// True for the code points with the Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

/// `text` without the white-space characters at either end; inner ones stay. Bytes that are
/// not well-formed UTF-8 count as text and end the trimming.
std::string_view trim_unicode_white_space(std::string_view text);

} // namespace quillarby::desktop::feedback
