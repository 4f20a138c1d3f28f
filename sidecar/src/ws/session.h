#pragma once
// One accepted WebSocket stream: completes the handshake selecting "quillarby.v1", passes each
// JSON text frame to its handler, drops other frames, and sends queued frames in order. A client
// that leaves more than the limits allow unread is closed (1013), and dropped if it still reads
// nothing; a frame nested too deeply is closed with 1007.

#include "http/connection_slots.h"
#include "http/server_options.h"
#include "http/types.h"
#include "ws/stream.h"

#include <boost/beast/core/tcp_stream.hpp>
#include <memory>

namespace quillarby::sidecar {

/// Takes over the connection of an upgrade request that `decide_upgrade` accepted.
/// The connection keeps `slot` until it ends.
void start_stream_session(boost::beast::tcp_stream stream, HttpRequest upgrade,
                          std::unique_ptr<StreamHandler> handler, const ServerLimits& limits,
                          ConnectionSlots::Slot slot);

} // namespace quillarby::sidecar
