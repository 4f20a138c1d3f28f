#pragma once
// Method + path pattern → handler. Patterns are literal segments and "{name}" segments, each of
// which matches one non-empty path segment ("/sound-library/assets/{id}/waveform"). Where several
// patterns match, the one with a literal segment at the first place where they differ wins, so
// "/plugins/search" beats "/plugins/{id}".

#include "http/request.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

using Handler = std::function<HttpResponse(const Request&)>;

class WorkPool;

/// The rest of a request's work, run on a work pool instead of a request thread; it answers or
/// throws as a Handler does. It owns everything it needs: the request is gone by then.
using Work = std::function<HttpResponse()>;
/// Checks a request on the request thread (throwing as a Handler does) and answers the work
/// that completes it.
using DeferredHandler = std::function<Work(const Request&)>;

class Router {
public:
    /// Adds a route; throws std::logic_error for a malformed pattern or one already registered
    /// for this method.
    void add(http::verb method, std::string_view pattern, Handler handler);
    /// Adds a route whose work runs on `pool`; the request completes when the work ends.
    void add_deferred(http::verb method, std::string_view pattern, std::shared_ptr<WorkPool> pool,
                      DeferredHandler handler);

    struct Match {
        /// Set for a plain route.
        const Handler* handler;
        PathParams params;
        /// Set for a deferred route, with the pool its work runs on.
        const DeferredHandler* deferred = nullptr;
        WorkPool* pool = nullptr;
    };
    struct NoMatch {
        /// Methods the path has routes for; empty when the path is unknown.
        std::vector<http::verb> allowed;
    };

    /// Finds the route for a (still encoded) path. Path parameters come back decoded.
    std::variant<Match, NoMatch> match(http::verb method, std::string_view path) const;

private:
    struct Segment {
        std::string text; // literal text, or the parameter's name
        bool is_param = false;
    };
    struct Route {
        http::verb method;
        std::string pattern;
        std::vector<Segment> segments;
        Handler handler;
        DeferredHandler deferred;
        std::shared_ptr<WorkPool> pool;
    };

    void add_route(Route route);

    static bool matches(const Route& route, const std::vector<std::string_view>& segments,
                        PathParams* params);
    static bool more_specific(const Route& a, const Route& b);

    std::vector<Route> routes_;
};

} // namespace quillarby::sidecar
