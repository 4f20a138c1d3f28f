/*
 * Builds an HTTP/1.1 request with a bearer token in memory, hands it to the dispatcher and pairs
 * the answer's status with its parsed body; a body that is not JSON makes the parse throw.
 */
#include "dispatch_json.h"

namespace quillarby::sidecar::testing {

std::pair<http::status, nlohmann::json> dispatch_json(const Dispatcher& dispatcher,
                                                      std::string_view token, http::verb method,
                                                      const std::string& target,
                                                      const std::string& body) {
    HttpRequest request{method, target, 11};
    request.set(http::field::authorization, "Bearer " + std::string(token));
    request.body() = body;
    // Derives Content-Length from the body, which must therefore be set first.
    request.prepare_payload();
    const auto response = dispatcher.handle(request);
    return {response.result(), nlohmann::json::parse(response.body())};
}

} // namespace quillarby::sidecar::testing
