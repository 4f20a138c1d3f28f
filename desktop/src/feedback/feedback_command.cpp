#include "feedback_command.h"

#include <memory>

namespace quillarby::desktop::feedback {

void register_feedback_command(HostCore& core, FeedbackSettings settings) {
    auto shared = std::make_shared<const FeedbackSettings>(std::move(settings));
    core.register_command_body("send_feedback", [shared](CommandRequest& request) {
        const auto kind = request.args.text("kind");
        const auto subject = request.args.text("subject");
        const auto message = request.args.text("message");
        if (const auto error = send_feedback(*shared, kind, subject, message)) {
            request.reply.fail(*error);
        } else {
            request.reply.succeed(nlohmann::json(nullptr));
        }
    });
}

} // namespace quillarby::desktop::feedback
