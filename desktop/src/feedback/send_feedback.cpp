/*
 * Runs the input check, the endpoint check, the client factory and the POST in that order and
 * returns at the first that fails, so no client is made for a rejected message or address.
 */
#include "send_feedback.h"

#include "feedback_endpoint.h"
#include "feedback_request.h"

namespace quillarby::desktop::feedback {

Result<> send_feedback(const FeedbackSettings& settings, std::string_view kind,
                       std::string_view subject, std::string_view message) {
    const auto request = validated_feedback(kind, subject, message);
    if (!request) {
        return failure(std::string(kFeedbackInvalid));
    }
    const auto endpoint = usable_feedback_endpoint(settings.endpoint);
    if (!endpoint) {
        return failure(std::string(kFeedbackUnavailable));
    }
    const auto client = settings.clients ? settings.clients() : nullptr;
    if (!client) {
        return failure(std::string(kFeedbackSendFailed));
    }
    const auto result =
        client->post(*endpoint, feedback_body(*request), kFeedbackContentType, settings.timeout);
    // The status is tested for presence first because reading an empty optional is undefined; 199
    // and 302 fail just like a missing one.
    if (!result.status || *result.status < 200 || *result.status > 299) {
        return failure(std::string(kFeedbackSendFailed));
    }
    return {};
}

} // namespace quillarby::desktop::feedback
