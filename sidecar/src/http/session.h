#pragma once
// One HTTP connection: reads each request's head first and refuses one without the token before
// any of its body is read; reads bodies up to kMaxBodyBytes within the server's shared bound on
// bodies held at once, answers requests in order and hands WebSocket upgrades over to a stream
// session.

#include "http/body_budget.h"
#include "http/connection_slots.h"
#include "http/dispatcher.h"
#include "http/server_options.h"
#include "ws/registry.h"

#include <boost/asio/ip/tcp.hpp>

namespace quillarby::sidecar {

/// Serves `socket`, which holds `slot` until the connection ends.
void start_http_session(boost::asio::ip::tcp::socket socket, const Dispatcher& dispatcher,
                        const WsRegistry& streams, const ServerLimits& limits,
                        const BodyBudget& bodies, ConnectionSlots::Slot slot);

/// Sends `response` on `socket` without reading a request, then closes it.
void refuse_http_connection(boost::asio::ip::tcp::socket socket, const Dispatcher& dispatcher,
                            const WsRegistry& streams, const ServerLimits& limits,
                            const BodyBudget& bodies, HttpResponse response);

} // namespace quillarby::sidecar
