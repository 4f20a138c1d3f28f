/*
 * Decides from the request's target and subprotocol header whether a stream opens, before any
 * WebSocket handshake. The credential and the protocol version both travel as subprotocol offers:
 * the list is split once, compared with the expected auth entry, and later searched for the
 * protocol name. Each refusal is an HTTP response made by the dispatcher.
 */
#include "ws/upgrade.h"

#include "security/token.h"

#include <algorithm>

namespace quillarby::sidecar {

// The results are views into `header`, whose text must outlive them. Blank items are skipped: "a,
// ,b" gives "a" and "b".
std::vector<std::string_view> offered_subprotocols(std::string_view header) {
    std::vector<std::string_view> protocols;
    while (!header.empty()) {
        const auto comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const auto first = item.find_first_not_of(" \t");
        if (first == std::string_view::npos) {
            continue;
        }
        item = item.substr(first, item.find_last_not_of(" \t") - first + 1);
        protocols.push_back(item);
    }
    return protocols;
}

std::string auth_subprotocol(std::string_view token) {
    return std::string(kAuthProtocolPrefix) + base64url_encode(token);
}

std::variant<AcceptStream, HttpResponse> decide_upgrade(const HttpRequest& request,
                                                        const WsRegistry& registry,
                                                        const Dispatcher& dispatcher) {
    const auto text = [](boost::beast::string_view v) {
        return std::string_view(v.data(), v.size());
    };
    // The token first: a caller without it learns nothing, not even which paths exist.
    const auto offered = offered_subprotocols(text(request[http::field::sec_websocket_protocol]));
    const std::string expected = auth_subprotocol(dispatcher.token());
    // With an empty token the expected text would be the bare prefix, so no offer is accepted
    // then.
    const bool authorized =
        !dispatcher.token().empty() &&
        std::any_of(offered.begin(), offered.end(), [&](std::string_view protocol) {
            return constant_time_equals(protocol, expected);
        });
    if (!authorized) {
        return dispatcher.reject(request, http::status::unauthorized, "unauthorized",
                                 "Missing or invalid auth subprotocol.");
    }
    auto target = parse_target(text(request.target()));
    // A target that does not parse is answered like an unknown path.
    const StreamFactory* factory = target ? registry.find(target->path) : nullptr;
    if (factory == nullptr) {
        return dispatcher.reject(request, http::status::not_found, "not_found",
                                 "No stream at " + std::string(text(request.target())));
    }
    if (std::find(offered.begin(), offered.end(), kStreamProtocol) == offered.end()) {
        return dispatcher.reject(request, http::status::bad_request, "unsupported_protocol",
                                 "The stream needs the subprotocol quillarby.v1.");
    }
    // The factory pointer leads into the registry, which must outlive its use; std::map keeps it
    // valid when more paths are added.
    return AcceptStream{factory, std::move(*target)};
}

} // namespace quillarby::sidecar
