#pragma once

#include <string>
#include <string_view>

namespace quillarby::plugin_host {

// wchar_t is a UTF-16 code unit on Windows: the core's u16string and the system's wide strings
// hold the same units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring to_wide(std::u16string_view text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string from_wide(std::wstring_view text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

} // namespace quillarby::plugin_host
