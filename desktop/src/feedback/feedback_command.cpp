/*
 * Connects the `send_feedback` command to the code that sends. The overload taking an environment
 * settles the endpoint and passes on to the one taking settings, which installs the command body.
 */
#include "feedback_command.h"

#include "feedback_endpoint.h"

#include <memory>

namespace quillarby::desktop::feedback {
namespace {

struct FeedbackArguments {
    std::string kind;
    std::string subject;
    std::string message;
};

// The JSON library finds this conversion by its name and parameter types. The reading order
// decides which bad argument is met first.
void from_json(const nlohmann::json& args, FeedbackArguments& out) {
    read_argument(args, "kind", out.kind);
    read_argument(args, "subject", out.subject);
    read_argument(args, "message", out.message);
}

} // namespace

void register_feedback_command(HostCore& core, FeedbackSettings settings) {
    // The command body shares ownership of the settings, so they live as long as it does.
    auto shared = std::make_shared<const FeedbackSettings>(std::move(settings));
    core.register_command_body<FeedbackArguments>(
        "send_feedback",
        [shared](const CommandCaller&, const FeedbackArguments& args) -> CommandResult {
            if (auto sent = send_feedback(*shared, args.kind, args.subject, args.message); !sent) {
                return failure(sent.error());
            }
            return nullptr;
        });
}

void register_feedback_command(HostCore& core, const Environment& environment,
                               HttpsClientFactory clients, bool test_build) {
    // The endpoint is settled once, at registration; a later change of the environment has no
    // effect.
    register_feedback_command(
        core, FeedbackSettings{
                  configured_feedback_endpoint(core.context().config, environment, test_build),
                  std::move(clients)});
}

} // namespace quillarby::desktop::feedback
