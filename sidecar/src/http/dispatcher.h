#pragma once
// Turns one parsed HTTP request into its answer, with no socket involved: preflight, bearer
// check, routing, error mapping, CORS and the echoed X-Request-ID.

#include "http/router.h"

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace quillarby::sidecar {

class Dispatcher {
public:
    Dispatcher(std::string token, const Router& router)
        : token_(std::move(token)), router_(router) {}

    /// Receives a complete answer; called once, on a request thread or on a work pool's.
    using Answer = std::function<void(HttpResponse)>;

    /// Answers `request` (payload prepared, keep-alive as the request asks): at once for a plain
    /// route, when its work ends for a deferred one. `answer` may run before this returns.
    void handle_async(const HttpRequest& request, Answer answer) const;

    /// The complete answer to `request`, waiting for the work of a deferred route.
    HttpResponse handle(const HttpRequest& request) const;

    /// An error envelope answered outside the router (oversized body, refused upgrade), with the
    /// same CORS, X-Request-ID and keep-alive treatment as routed answers.
    HttpResponse reject(const HttpRequest& request, http::status status, std::string_view code,
                        std::string_view message) const;

    /// True when the request's head carries the bearer token.
    bool authorized(const HttpRequest& head) const;
    /// The 401 answer to a request without the token.
    HttpResponse unauthorized(const HttpRequest& head) const;

    const std::string& token() const { return token_; }

    /// Fills in version, keep-alive, X-Request-ID, CORS and the payload size.
    static void finish(HttpResponse& response, const HttpRequest& request);

private:
    struct Pending {
        Work work;
        WorkPool* pool;
        std::string label;
    };
    std::variant<HttpResponse, Pending> route(const HttpRequest& request) const;

    std::string token_;
    const Router& router_;
};

} // namespace quillarby::sidecar
