#include "curl_feedback_command.h"

#include "curl_https_client.h"
#include "feedback_command.h"
#include "feedback_endpoint.h"

namespace quillarby::desktop::feedback {

void register_curl_feedback_command(HostCore& core, const Environment& environment) {
    register_feedback_command(
        core, FeedbackSettings{configured_feedback_endpoint(core.context().config, environment),
                               curl_https_client_factory()});
}

} // namespace quillarby::desktop::feedback
