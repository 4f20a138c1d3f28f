#include "asset_request_path.h"

#include "utf8_text.h"

#include <cctype>
#include <optional>

namespace quillarby::desktop {
namespace {

/// The path part of a URL, or the whole text when it is a path already.
std::string_view path_of(std::string_view request) {
    request = request.substr(0, request.find_first_of("?#"));
    const std::size_t scheme_end = request.find("://");
    const bool has_scheme = scheme_end != std::string_view::npos && scheme_end > 0 &&
                            std::isalpha(static_cast<unsigned char>(request[0])) != 0 &&
                            request.substr(0, scheme_end).find('/') == std::string_view::npos;
    if (!has_scheme) {
        return request;
    }
    const std::size_t path_start = request.find('/', scheme_end + 3);
    return path_start == std::string_view::npos ? std::string_view{} : request.substr(path_start);
}

std::optional<unsigned char> hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned char>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned char>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned char>(c - 'A' + 10);
    }
    return std::nullopt;
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const auto high = hex_value(text[i + 1]);
            const auto low = hex_value(text[i + 2]);
            if (high && low) {
                bytes.push_back(static_cast<char>(*high << 4 | *low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return bytes;
}

} // namespace

std::string decoded_request_path(std::string_view request) {
    std::string_view path = path_of(request);
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    std::string decoded = decode_utf8_lossy(percent_decode(path));
    if (decoded.empty()) {
        return "index.html";
    }
    if (decoded.front() == '/') {
        decoded.erase(0, 1);
    }
    return decoded;
}

std::string asset_key_of(std::string_view decoded_path) {
    std::string key;
    std::size_t start = 0;
    while (start <= decoded_path.size()) {
        std::size_t end = decoded_path.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = decoded_path.size();
        }
        const std::string_view component = decoded_path.substr(start, end - start);
        if (!component.empty() && component != ".") {
            key.push_back('/');
            key.append(component);
        }
        start = end + 1;
    }
    return key.empty() ? std::string("/") : key;
}

std::vector<std::string> asset_key_candidates(std::string_view key) {
    const std::string base(key);
    const std::string folder_index =
        base.ends_with('/') ? base + "index.html" : base + "/index.html";
    return {base, base + ".html", folder_index, "/index.html"};
}

} // namespace quillarby::desktop
