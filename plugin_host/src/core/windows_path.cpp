/*
 * Classifies, splits and joins Windows paths by their text alone, so a path need not exist. The
 * functions share no state, and those that look for separators accept both the backslash and the
 * slash.
 */
#include "windows_path.h"

namespace quillarby::plugin_host {
namespace {

bool is_separator(char16_t unit) {
    return unit == u'\\' || unit == u'/';
}

bool is_drive_letter(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

} // namespace

bool is_absolute_windows_path(std::u16string_view path) {
    if (path.size() >= 3 && is_drive_letter(path[0]) && path[1] == u':' && is_separator(path[2])) {
        return true;
    }
    // The third unit must differ from a separator: \\server passes, \\\server does not.
    return path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) &&
           !is_separator(path[2]);
}

std::u16string path_extension(std::u16string_view path) {
    std::u16string_view name = path;
    const auto last_separator = name.find_last_of(u"\\/");
    if (last_separator != std::u16string_view::npos) {
        name.remove_prefix(last_separator + 1);
    }
    // The folder part is already gone, so the colon of "C:\" cannot match here. "C:\a\b.dll:x.txt"
    // becomes "b.dll" and yields ".dll".
    const auto colon = name.find(u':');
    if (colon != std::u16string_view::npos) {
        name = name.substr(0, colon);
    }
    if (name == u"." || name == u"..") {
        return {};
    }
    // "a.b.dll" gives ".dll", ".dll" alone gives nothing, and "a." gives ".".
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0) {
        return {};
    }
    return std::u16string(name.substr(dot));
}

std::u16string ascii_lower(std::u16string_view text) {
    std::u16string lowered(text);
    for (auto& unit : lowered) {
        if (unit >= u'A' && unit <= u'Z') {
            unit = static_cast<char16_t>(unit - u'A' + u'a');
        }
    }
    return lowered;
}

std::u16string join_windows_path(std::u16string_view folder, std::u16string_view name) {
    std::u16string joined(folder);
    // An empty folder gets the backslash too: "" and "x" give "\x".
    if (joined.empty() || !is_separator(joined.back())) {
        joined += u'\\';
    }
    joined += name;
    return joined;
}

} // namespace quillarby::plugin_host
