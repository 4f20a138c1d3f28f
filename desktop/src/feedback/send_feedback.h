#pragma once
// The body of the `send_feedback` command: checks the input, checks the endpoint, sends one
// HTTPS POST and maps every failure to one of three error codes. It keeps no state between
// calls, never retries and never logs the subject or the message.

#include "https_client.h"
#include "result.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::feedback {

inline constexpr std::string_view kFeedbackInvalid = "FEEDBACK_INVALID";
inline constexpr std::string_view kFeedbackUnavailable = "FEEDBACK_UNAVAILABLE";
inline constexpr std::string_view kFeedbackSendFailed = "FEEDBACK_SEND_FAILED";

inline constexpr std::chrono::milliseconds kFeedbackTimeout = std::chrono::seconds(10);
inline constexpr std::string_view kFeedbackContentType = "application/json";

struct FeedbackSettings {
    /// The configured address, checked on every call (see feedback_endpoint.h).
    std::string endpoint;
    HttpsClientFactory clients;
    /// How long the service may take to answer.
    std::chrono::milliseconds timeout = kFeedbackTimeout;
};

/// Sends the feedback. Nothing on success (a status of 200 to 299), else the error code:
/// `FEEDBACK_INVALID` (nothing sent), `FEEDBACK_UNAVAILABLE` (nothing sent) or
/// `FEEDBACK_SEND_FAILED`.
Result<> send_feedback(const FeedbackSettings& settings, std::string_view kind,
                       std::string_view subject, std::string_view message);

} // namespace quillarby::desktop::feedback
