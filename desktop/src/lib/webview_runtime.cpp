#include "webview_runtime.h"

#include <algorithm>
#include <charconv>

namespace quillarby::desktop {

std::optional<RuntimeVersion> parse_runtime_version(std::string_view text) {
    RuntimeVersion version{};
    std::size_t part = 0;
    for (;;) {
        const auto dot = text.find('.');
        const auto piece = text.substr(0, dot);
        // Nine digits at most keep each number within 32 bits, so from_chars cannot overflow. The
        // test of part stops a fifth number before it is written past the array.
        if (piece.empty() || piece.size() > 9 || part == version.size() ||
            !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        std::from_chars(piece.data(), piece.data() + piece.size(), version[part++]);
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    // Too few numbers, as in "1.2.3", are caught here.
    if (part != version.size() || version == RuntimeVersion{}) {
        return std::nullopt;
    }
    return version;
}

std::optional<std::string> newest_runtime_version(const std::vector<std::string>& reported) {
    std::optional<std::string> newest;
    std::optional<RuntimeVersion> newest_version;
    for (const auto& text : reported) {
        const auto version = parse_runtime_version(text);
        // The strict comparison keeps the first of several equal versions.
        if (version && (!newest_version || *newest_version < *version)) {
            newest_version = version;
            newest = text;
        }
    }
    return newest;
}

} // namespace quillarby::desktop
