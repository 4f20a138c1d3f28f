/*
 * Decides which origins may read answers and writes the matching CORS headers, for preflights and
 * for real answers. Both paths use the same origin test and send Vary whatever its result.
 */
#include "http/cors.h"

#include <array>

namespace quillarby::sidecar {

namespace {

// Compared as whole strings, so another scheme, an added port or a trailing slash does not match.
constexpr std::array<std::string_view, 3> kPageOrigins = {
    "quillarby://localhost",
    "http://quillarby.localhost",
    "https://quillarby.localhost",
};

// Authorization has to be named here, since a wildcard does not cover it in browsers.
constexpr std::string_view kAllowedHeaders = "Authorization, X-Request-ID, Content-Type";
constexpr std::string_view kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
// Scripts on another origin can read these headers only because they are listed; a new custom
// header needs adding here.
constexpr std::string_view kExposedHeaders = "X-Waveform-Format, X-Waveform-Channels, "
                                             "X-Waveform-Points, X-Waveform-Duration, "
                                             "Server-Timing, ETag";
constexpr std::string_view kPreflightMaxAgeSeconds = "600";

} // namespace

bool is_page_origin(std::string_view origin) {
    for (const auto allowed : kPageOrigins) {
        if (origin == allowed) {
            return true;
        }
    }
    return false;
}

HttpResponse preflight_response(const HttpRequest& request) {
    HttpResponse response{http::status::no_content, request.version()};
    // Set before the origin test, so a cache does not reuse a refusal for a page origin. A request
    // without an Origin reads as empty and gets the bare 204.
    response.set(http::field::vary, "Origin");
    const auto origin = request[http::field::origin];
    if (!is_page_origin({origin.data(), origin.size()})) {
        return response;
    }
    response.set(http::field::access_control_allow_origin, origin);
    response.set(http::field::access_control_allow_headers, kAllowedHeaders);
    response.set(http::field::access_control_allow_methods, kAllowedMethods);
    response.set(http::field::access_control_max_age, kPreflightMaxAgeSeconds);
    // Browsers that guard loopback addresses ask for this permission as well.
    if (request["Access-Control-Request-Private-Network"] == "true") {
        response.set("Access-Control-Allow-Private-Network", "true");
    }
    return response;
}

void apply_cors(HttpResponse& response, std::string_view origin) {
    response.set(http::field::vary, "Origin");
    if (!is_page_origin(origin)) {
        return;
    }
    response.set(http::field::access_control_allow_origin, origin);
    response.set(http::field::access_control_expose_headers, kExposedHeaders);
}

} // namespace quillarby::sidecar
