#pragma once
// Calls a dispatcher directly, without sockets, the way an authorised client would.

#include "http/dispatcher.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace quillarby::sidecar::testing {

/// Sends `body` to `target` with `token` as the bearer and answers the status with the parsed
/// JSON body.
std::pair<http::status, nlohmann::json> dispatch_json(const Dispatcher& dispatcher,
                                                      std::string_view token, http::verb method,
                                                      const std::string& target,
                                                      const std::string& body = {});

} // namespace quillarby::sidecar::testing
