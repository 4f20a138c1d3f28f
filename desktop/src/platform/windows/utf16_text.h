#pragma once
// Conversions between the program's UTF-8 texts and the system's UTF-16 ones.

#include <string>
#include <string_view>

namespace quillarby::desktop::windows_host {

/// Invalid UTF-16 (a lone surrogate) becomes U+FFFD.
std::string utf8_from_wide(std::wstring_view wide);

/// Invalid UTF-8 becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view utf8);

} // namespace quillarby::desktop::windows_host
