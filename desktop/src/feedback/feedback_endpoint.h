#pragma once
// The feedback endpoint: where it is configured and when an address is usable.
//
// The built-in address is `feedback.endpoint` in desktop/config/app_config.json
// (`AppConfig::feedback_endpoint`), a setting of the build. In a test build only, the environment
// variable QUILLARBY_FEEDBACK_ENDPOINT, when set and not empty, replaces it; a shipped build
// never reads it. An empty address leaves feedback unavailable.

#include "app_context.h"
#include "platform.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::feedback {

inline constexpr std::string_view kFeedbackEndpointVariable = "QUILLARBY_FEEDBACK_ENDPOINT";

/// The address to send to: the built-in one (maybe empty), or in a test build (`test_build`) the
/// environment's override when it has one.
std::string configured_feedback_endpoint(const AppConfig& config, const Environment& environment,
                                         bool test_build);

/// The address when it parses as an absolute https address with a host, a valid port and no
/// user name or password; nothing otherwise.
std::optional<std::string> usable_feedback_endpoint(std::string_view address);

} // namespace quillarby::desktop::feedback
