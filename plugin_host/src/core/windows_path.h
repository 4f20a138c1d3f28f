#pragma once

#include <string>
#include <string_view>

namespace quillarby::plugin_host {

// Windows path rules, applied to UTF-16 text without asking the system.

// Absolute: a drive letter, a colon and a backslash or slash; or a leading root name other than
// a drive letter (two separators and a server name, or a device prefix such as \\?\ or \\.\).
bool is_absolute_windows_path(std::u16string_view path);

// The extension of the last path element: from its last dot on, where a dot that begins the
// name does not count and anything from a colon (an alternate data stream) on is ignored.
std::u16string path_extension(std::u16string_view path);

// Maps only A to Z onto a to z.
std::u16string ascii_lower(std::u16string_view text);

// Joins a child name to a folder, inserting a backslash unless the folder ends in a separator.
std::u16string join_windows_path(std::u16string_view folder, std::u16string_view name);

} // namespace quillarby::plugin_host
