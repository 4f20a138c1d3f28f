#pragma once
// Whether a WebSocket upgrade request may open a stream. Pages cannot set an Authorization header
// on a WebSocket, so they offer two subprotocols: "quillarby.v1" and
// "quillarby.auth.<base64url of the token's UTF-8 bytes, no padding>". The server checks the
// second and selects the first.

#include "http/dispatcher.h"
#include "ws/registry.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

inline constexpr std::string_view kStreamProtocol = "quillarby.v1";
inline constexpr std::string_view kAuthProtocolPrefix = "quillarby.auth.";

/// The subprotocols of a Sec-WebSocket-Protocol value (comma-separated, blanks trimmed).
std::vector<std::string_view> offered_subprotocols(std::string_view header);

/// The auth subprotocol a client holding `token` offers.
std::string auth_subprotocol(std::string_view token);

struct AcceptStream {
    const StreamFactory* factory;
    Target target;
};

/// Either the stream to open, or the refusal to answer, checked in this order: 401 without a
/// matching auth subprotocol, 404 for an unknown path, 400 when "quillarby.v1" is not offered.
std::variant<AcceptStream, HttpResponse> decide_upgrade(const HttpRequest& request,
                                                        const WsRegistry& registry,
                                                        const Dispatcher& dispatcher);

} // namespace quillarby::sidecar
