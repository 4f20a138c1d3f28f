#pragma once
// The feedback endpoint: where it is configured and when an address is usable.
//
// The built-in address is `feedback.endpoint` in desktop/config/app_config.json
// (`AppConfig::feedback_endpoint`). The environment variable QUILLARBY_FEEDBACK_ENDPOINT, when
// set and not empty, replaces it (for packagers and tests). An empty address leaves feedback
// unavailable.

#include "app_context.h"
#include "platform.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::feedback {

inline constexpr std::string_view kFeedbackEndpointVariable = "QUILLARBY_FEEDBACK_ENDPOINT";

/// The address to send to: the environment's override, else the built-in one (maybe empty).
std::string configured_feedback_endpoint(const AppConfig& config, const Environment& environment);

/// The address when it parses as an absolute https address with a host, a valid port and no
/// user name or password; nothing otherwise.
std::optional<std::string> usable_feedback_endpoint(std::string_view address);

} // namespace quillarby::desktop::feedback
