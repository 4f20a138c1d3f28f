#pragma once
// Installs the `send_feedback` command body on the host core. The dispatcher runs it as a task;
// the task decodes `kind`, `subject` and `message` (texts, in this order; a missing or
// non-text argument is answered with the framework's argument error and nothing is sent) and
// answers null or the error code.

#include "host_core.h"
#include "platform.h"
#include "send_feedback.h"

namespace quillarby::desktop::feedback {

/// Call before the event loop starts.
void register_feedback_command(HostCore& core, FeedbackSettings settings);

/// The same with the configured endpoint (feedback_endpoint.h; `test_build` lets the
/// environment replace it) and the platform's HTTPS clients.
void register_feedback_command(HostCore& core, const Environment& environment,
                               HttpsClientFactory clients, bool test_build);

} // namespace quillarby::desktop::feedback
