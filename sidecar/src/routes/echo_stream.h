#pragma once
// TEST AID: the stream /ws/echo answers every JSON text frame with
// {"event":"echo","payload":<the frame>}. No page uses it; it exists so that transport tests
// (auth subprotocols, framing) have a stream to talk to. Served only under `--test-streams`.

#include "routes/route_context.h"

namespace quillarby::sidecar {

inline constexpr const char* kEchoStreamPath = "/ws/echo";

void register_echo_stream(RouteContext& context);

} // namespace quillarby::sidecar
