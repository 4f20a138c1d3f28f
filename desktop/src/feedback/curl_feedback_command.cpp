/*
 * Binds the `send_feedback` registration to curl clients built with default options, so no
 * authority file is set.
 */
#include "curl_feedback_command.h"

#include "curl_https_client.h"
#include "feedback_command.h"

namespace quillarby::desktop::feedback {

void register_curl_feedback_command(HostCore& core, const Environment& environment) {
    register_feedback_command(core, environment, curl_https_client_factory());
}

} // namespace quillarby::desktop::feedback
