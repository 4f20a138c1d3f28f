/*
 * Picks a content type by looking up the lower-cased text from the key's last dot in a small fixed
 * table, with a generic binary type as the fallback.
 */
#include "content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace quillarby::desktop {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> types{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".woff2", "font/woff2"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".json", "application/json"},
    {".ico", "image/x-icon"},
}};

} // namespace

std::string_view content_type_for(std::string_view key) {
    const std::size_t dot = key.rfind('.');
    // A dot before the last "/" belongs to a directory: "/v1.2/readme" has no extension.
    if (dot == std::string_view::npos || key.find('/', dot) != std::string_view::npos) {
        return "application/octet-stream";
    }
    std::string extension(key.substr(dot));
    // The lambda takes an unsigned char because `std::tolower` is undefined for negative values
    // other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : types) {
        if (extension == known) {
            return type;
        }
    }
    return "application/octet-stream";
}

} // namespace quillarby::desktop
