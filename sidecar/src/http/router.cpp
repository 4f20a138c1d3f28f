/*
 * Keeps a list of routes and finds the one that fits a method and path. add_route() splits a
 * pattern into segments once and refuses malformed or duplicate ones, which match() relies on for
 * a clear winner. match() then compares the path with each route, keeps the most specific, and
 * otherwise collects the methods that would have fitted.
 */
#include "http/router.h"

#include <algorithm>
#include <stdexcept>

namespace quillarby::sidecar {

void Router::add(http::verb method, std::string_view pattern, Handler handler) {
    // Just one of handler and deferred is filled in, and match() tells the two kinds of route
    // apart by whether deferred is set.
    add_route(Route{method, std::string(pattern), {}, std::move(handler), {}, {}});
}

void Router::add_deferred(http::verb method, std::string_view pattern,
                          std::shared_ptr<WorkPool> pool, DeferredHandler handler) {
    if (!pool) {
        throw std::logic_error("deferred route without a work pool: " + std::string(pattern));
    }
    add_route(Route{method, std::string(pattern), {}, {}, std::move(handler), std::move(pool)});
}

void Router::add_route(Route route) {
    // This view points into route.pattern, so route may not be moved until the segments are built.
    const std::string_view pattern = route.pattern;
    const http::verb method = route.method;
    if (pattern.empty() || pattern.front() != '/') {
        throw std::logic_error("route pattern must begin with '/': " + std::string(pattern));
    }
    for (const auto segment : split_path(pattern)) {
        // "{id}" has four characters and yields the name "id". "{}" is too short to be a parameter
        // and is then refused for its braces, as is "a{id}".
        const bool is_param = segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
        if (!is_param &&
            (segment.empty() || segment.find_first_of("{}") != std::string_view::npos)) {
            throw std::logic_error("malformed route pattern: " + std::string(pattern));
        }
        route.segments.push_back(
            {std::string(is_param ? segment.substr(1, segment.size() - 2) : segment), is_param});
    }
    // Parameter names are ignored here: "/a/{x}" and "/a/{y}" match the same paths, so the second
    // is refused for the same method.
    for (const auto& existing : routes_) {
        if (existing.method == method && existing.segments.size() == route.segments.size() &&
            std::equal(existing.segments.begin(), existing.segments.end(), route.segments.begin(),
                       [](const Segment& a, const Segment& b) {
                           return a.is_param == b.is_param && (a.is_param || a.text == b.text);
                       })) {
            throw std::logic_error("route registered twice: " + route.pattern);
        }
    }
    routes_.push_back(std::move(route));
}

bool Router::matches(const Route& route, const std::vector<std::string_view>& segments,
                     PathParams* params) {
    if (route.segments.size() != segments.size()) {
        return false;
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& segment = route.segments[i];
        // Decoding follows splitting, so an encoded slash stays within its segment: "a%2Fb" can
        // fill one parameter as "a/b".
        const auto decoded = percent_decode(segments[i]);
        if (!decoded) {
            return false;
        }
        if (segment.is_param) {
            if (decoded->empty()) {
                return false;
            }
            if (params != nullptr) {
                (*params)[segment.text] = *decoded;
            }
        } else if (*decoded != segment.text) {
            return false;
        }
    }
    return true;
}

bool Router::more_specific(const Route& a, const Route& b) {
    for (std::size_t i = 0; i < a.segments.size() && i < b.segments.size(); ++i) {
        if (a.segments[i].is_param != b.segments[i].is_param) {
            return !a.segments[i].is_param;
        }
    }
    // Routes that match the same path with the same layout have equal literals, and add_route()
    // refuses such a pair for one method, so match() meets no ties.
    return false;
}

std::variant<Router::Match, Router::NoMatch> Router::match(http::verb method,
                                                           std::string_view path) const {
    const auto segments = split_path(path);
    const Route* best = nullptr;
    NoMatch no_match;
    for (const auto& route : routes_) {
        if (!matches(route, segments, nullptr)) {
            continue;
        }
        if (route.method != method) {
            if (std::find(no_match.allowed.begin(), no_match.allowed.end(), route.method) ==
                no_match.allowed.end()) {
                no_match.allowed.push_back(route.method);
            }
            continue;
        }
        if (best == nullptr || more_specific(route, *best)) {
            best = &route;
        }
    }
    if (best == nullptr) {
        return no_match;
    }
    // The pointers lead into routes_, so adding a route may invalidate them.
    Match found{best->deferred ? nullptr : &best->handler,
                {},
                best->deferred ? &best->deferred : nullptr,
                best->pool.get()};
    // Parameters are filled in only for the winner, so the losing candidates leave none behind.
    matches(*best, segments, &found.params);
    return found;
}

} // namespace quillarby::sidecar
