#pragma once
// One HTTP connection: reads requests (bodies up to kMaxBodyBytes), answers them in order and
// hands WebSocket upgrades over to a stream session.

#include "http/dispatcher.h"
#include "ws/registry.h"

#include <boost/asio/ip/tcp.hpp>

namespace quillarby::sidecar {

void start_http_session(boost::asio::ip::tcp::socket socket, const Dispatcher& dispatcher,
                        const WsRegistry& streams);

} // namespace quillarby::sidecar
