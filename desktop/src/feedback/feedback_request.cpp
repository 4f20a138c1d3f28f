/*
 * Turns raw feedback texts into a checked request and a request into its JSON body.
 * `feedback_body` repeats none of the checks, so its input should come from `validated_feedback`.
 */
#include "feedback_request.h"

#include "utf8_text.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace quillarby::desktop::feedback {
namespace {

// Compared exactly, case included: "Bug" is refused.
constexpr std::array<std::string_view, 3> kKinds{"bug", "feature", "general"};

bool fits(std::string_view text, std::size_t max_bytes) {
    return !text.empty() && text.size() <= max_bytes;
}

} // namespace

std::optional<FeedbackRequest> validated_feedback(std::string_view kind, std::string_view subject,
                                                  std::string_view message) {
    // Trimming comes before measuring, so a subject of 200 bytes with spaces around it passes, and
    // one of spaces alone counts as empty.
    const auto trimmed_subject = trim_white_space(subject);
    const auto trimmed_message = trim_white_space(message);
    const bool known_kind = std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
    if (!known_kind || !fits(trimmed_subject, kMaxSubjectBytes) ||
        !fits(trimmed_message, kMaxMessageBytes)) {
        return std::nullopt;
    }
    return FeedbackRequest{std::string(kind), std::string(trimmed_subject),
                           std::string(trimmed_message)};
}

std::string feedback_body(const FeedbackRequest& request) {
    // `ordered_json` writes keys in the order they are added, so the order of these assignments is
    // the order in the body.
    nlohmann::ordered_json body;
    body["kind"] = request.kind;
    body["message"] = request.message;
    body["subject"] = request.subject;
    // Texts reach here from decoded JSON and are well-formed; a stray byte would be replaced
    // rather than end the command with an exception.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace quillarby::desktop::feedback
