#pragma once
// The feedback the user sends: its kind, subject and message, the limits they must keep and
// the JSON body that carries them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillarby::desktop::feedback {

/// Limits in UTF-8 bytes, after trimming.
inline constexpr std::size_t kMaxSubjectBytes = 200;
inline constexpr std::size_t kMaxMessageBytes = 10000;

struct FeedbackRequest {
    /// "bug", "feature" or "general".
    std::string kind;
    /// Trimmed.
    std::string subject;
    /// Trimmed.
    std::string message;
    bool operator==(const FeedbackRequest&) const = default;
};

/// The request with its subject and message trimmed, or nothing when the kind is not exactly
/// one of the three, or a trimmed subject or message is empty or longer than its limit.
std::optional<FeedbackRequest> validated_feedback(std::string_view kind, std::string_view subject,
                                                  std::string_view message);

/// The JSON body: one object with `kind`, `message` and `subject`, in this order.
std::string feedback_body(const FeedbackRequest& request);

} // namespace quillarby::desktop::feedback
