/*
 * Splits a request target into path and query, and a path into segments. Query names and values
 * come out decoded, but the path stays encoded: it has to be split before percent_decode runs, or
 * an escaped slash (%2F) inside a segment would turn into a separator.
 */
#include "http/target.h"

#include <boost/url/parse.hpp>
#include <boost/url/pct_string_view.hpp>
// The compiled part of the header-only URL library, built once for the sidecar here: this is
// its only user.
#include <boost/url/src.hpp>

namespace quillarby::sidecar {

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
    const auto encoded = boost::urls::make_pct_string_view(text);
    if (!encoded) {
        return std::nullopt;
    }
    boost::urls::encoding_opts options;
    options.space_as_plus = plus_is_space;
    return encoded->decode(options);
}

std::optional<Target> parse_target(std::string_view target) {
    const auto url = boost::urls::parse_origin_form(target);
    if (!url) {
        return std::nullopt;
    }
    Target result;
    result.path = std::string(url->encoded_path());
    for (const auto param : url->params()) {
        // Skips the empty pieces that stray separators leave: "/p?a=1&&b" yields a and b. A piece
        // such as "=v" has a value and is kept.
        if (param.key.empty() && !param.has_value) {
            continue;
        }
        result.query.emplace_back(param.key, param.value);
    }
    return result;
}

std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> segments;
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    if (path.empty()) {
        return segments;
    }
    // Empty segments are kept: "/a//b/" gives "a", "", "b", "". The views point into the caller's
    // text, which must outlive them.
    while (true) {
        const auto slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return segments;
}

} // namespace quillarby::sidecar
