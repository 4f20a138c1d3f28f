/*
 * Sorts each framed web message into a call, a refusal or a drop, and frames the answer that goes
 * back. The call id is read first because even a refusal needs it to reach the waiting promise.
 * The sender is checked next, and only then is the inner bridge message parsed.
 */
#include "page_bridge/web_message.h"

#include "json_document.h"
#include "page_bridge/app_origin.h"

namespace quillarby::desktop {

namespace {

bool is_call_id(const nlohmann::json& value) {
    // The type test guards the reads after it: -1, 1.5 and "7" fail there, while 0 fails the
    // range.
    return value.is_number_unsigned() && value.get<std::uint64_t>() >= 1 &&
           value.get<std::uint64_t>() <= kMaxWebMessageCallId;
}

bool is_local_top_frame(const WebMessageSender& sender) {
    return sender.top_frame && is_app_origin_uri(sender.source_uri);
}

} // namespace

WebMessageOutcome read_web_message(std::string_view text, const WebMessageSender& sender) {
    auto frame = parse_json_document(text);
    if (!frame || !frame->is_object()) {
        return WebMessageDropped{"The web message is not a JSON object"};
    }
    const auto id = frame->find("id");
    if (id == frame->end() || !is_call_id(*id)) {
        return WebMessageDropped{"The web message carries no valid call id"};
    }
    const auto call_id = id->get<std::uint64_t>();
    if (!is_local_top_frame(sender)) {
        return WebMessageRefusal{call_id, std::string(kForeignSenderRefusal)};
    }
    const auto message = frame->find("message");
    if (message == frame->end() || !message->is_string()) {
        return WebMessageRefusal{call_id, "The host bridge expects a JSON text"};
    }
    // The message is itself JSON inside a JSON string, so it gets a second parse.
    auto call = parse_page_call(message->get_ref<const std::string&>());
    if (!call) {
        return WebMessageRefusal{call_id, call.error()};
    }
    return WebMessageCall{call_id, std::move(*call)};
}

std::string web_message_reply(std::uint64_t call_id, const CommandOutcome& outcome) {
    // The ordered type keeps "id" and "ok" ahead of the reply or error added below.
    nlohmann::ordered_json frame{{"id", call_id}, {"ok", outcome.has_value()}};
    if (outcome) {
        frame["reply"] = *outcome;
    } else {
        frame["error"] = outcome.error();
    }
    // ASCII-only, so that no character of a text can be read differently on the way.
    return frame.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

} // namespace quillarby::desktop
