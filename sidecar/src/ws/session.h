#pragma once
// One accepted WebSocket stream: completes the handshake selecting "quillarby.v1", passes each
// JSON text frame to its handler, drops other frames, and sends queued frames in order.

#include "http/types.h"
#include "ws/stream.h"

#include <boost/beast/core/tcp_stream.hpp>
#include <memory>

namespace quillarby::sidecar {

/// Takes over the connection of an upgrade request that `decide_upgrade` accepted.
void start_stream_session(boost::beast::tcp_stream stream, HttpRequest upgrade,
                          std::unique_ptr<StreamHandler> handler);

} // namespace quillarby::sidecar
