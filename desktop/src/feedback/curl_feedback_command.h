#pragma once
// The Linux program's one call at start-up: `send_feedback` with the configured endpoint (see
// feedback_endpoint.h) and curl clients using the system's trust store.

#include "host_core.h"
#include "platform.h"

namespace quillarby::desktop::feedback {

/// Call on the main thread before the event loop starts (and before other threads use curl).
void register_curl_feedback_command(HostCore& core, const Environment& environment);

} // namespace quillarby::desktop::feedback
