/*
 * Turns a request into the keys to look up, in three calls: decoded_request_path extracts and
 * decodes the path, asset_key_of normalises it to a "/"-rooted key, and asset_key_candidates lists
 * the fallbacks. Decoding comes before splitting, so an escaped slash, "%2F", separates components
 * like a plain one.
 */
#include "asset_request_path.h"

#include "utf8_text.h"

#include <boost/url/grammar/hexdig_chars.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/pct_string_view.hpp>
#include <cctype>

namespace quillarby::desktop {
namespace {

/// The path part of a URL, still percent-encoded, or the whole text (without query and
/// fragment) when it is a path already. The browser's requests are well-formed URLs; text that
/// is not one is split by hand at the first "?" or "#".
std::string_view path_of(std::string_view request) {
    // The returned view points into the characters of `request`, not into `url`, so it stays valid
    // after `url` goes away.
    if (const auto url = boost::urls::parse_uri_reference(request); url) {
        return url->encoded_path();
    }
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

/// The path with every "%" that starts no escape written as "%25", so that it decodes to itself.
std::string with_stray_percents_escaped(std::string_view path) {
    std::string escaped;
    escaped.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        escaped.push_back(path[i]);
        // An escape needs two hex digits after the sign: "100%" becomes "100%25" and "%zz" becomes
        // "%25zz", while "%41" stays.
        if (path[i] == '%' &&
            !(i + 2 < path.size() && boost::urls::grammar::hexdig_chars(path[i + 1]) &&
              boost::urls::grammar::hexdig_chars(path[i + 2]))) {
            escaped.append("25");
        }
    }
    return escaped;
}

std::string percent_decode(std::string_view path) {
    auto encoded = boost::urls::make_pct_string_view(path);
    if (encoded) {
        return encoded->decode();
    }
    // After the escaping every percent sign starts an escape, so this result holds a value. The
    // temporary string lives until the statement ends, by when decode has returned its own string.
    return boost::urls::make_pct_string_view(with_stray_percents_escaped(path))->decode();
}

} // namespace

std::string decoded_request_path(std::string_view request) {
    std::string_view path = path_of(request);
    // One trailing slash goes before decoding: "/docs/" ends up as "docs", and "/" becomes empty
    // and so "index.html".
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
        // Empty and "." parts are dropped, so "a//./b\c" gives "/a/b/c"; ".." is kept as an
        // ordinary part.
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
    // The order is the order of lookup: "/docs" tries "/docs", "/docs.html", "/docs/index.html"
    // and then the start page.
    return {base, base + ".html", folder_index, "/index.html"};
}

} // namespace quillarby::desktop
