/*
 * Checks a parsed chat frame and turns it into the matching typed frame, or into the code and
 * message of the first thing found wrong. read_client_frame picks a reader by the frame's type;
 * the readers pull their keys through small helpers that throw a Refusal at the first bad value,
 * and read_client_frame catches it again. So a half-filled frame never leaves here, and the order
 * of checks in a reader decides which error a page sees. Top-level keys that the chosen reader
 * does not ask for are ignored. Nothing is kept between calls.
 */
#include "chat/turn_frames.h"

#include <algorithm>
#include <string_view>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// A refusal while reading; turned into FrameError at the top.
struct Refusal {
    FrameError error;
};

[[noreturn]] void missing(std::string_view key) {
    throw Refusal{{"MISSING_KEY", "The frame is missing \"" + std::string(key) + "\"."}};
}

[[noreturn]] void invalid(std::string_view key, std::string_view expected) {
    throw Refusal{
        {"INVALID_VALUE", "\"" + std::string(key) + "\" should be " + std::string(expected) + "."}};
}

// Gives a reference into `object`, which must outlive its use. Only absence is refused: a key
// holding null is returned, so callers that accept null test for it themselves.
const json& member(const json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        missing(key);
    }
    return *found;
}

// The limit counts bytes, not characters: 20000 bytes hold at most 6666 Chinese characters of
// three bytes each. The type is tested first because get_ref throws its own exception on anything
// but a string.
std::string bounded_text(const json& value, std::string_view key, std::size_t limit,
                         bool allow_empty) {
    if (!value.is_string()) {
        invalid(key, "a text");
    }
    const auto& text = value.get_ref<const std::string&>();
    if ((!allow_empty && text.empty()) || text.size() > limit) {
        invalid(key, allow_empty ? "a text of at most " + std::to_string(limit) + " bytes"
                                 : "a text of 1 to " + std::to_string(limit) + " bytes");
    }
    return text;
}

std::string id_text(const json& object, std::string_view key) {
    return bounded_text(member(object, key), key, kMaxFrameIdBytes, false);
}

// A number written as 3.0 is refused, since the parser keeps it as a float. An unsigned value past
// the signed range, such as 2^63, turns negative in the conversion and fails the same test as
// zero.
std::int64_t positive_id(const json& value, std::string_view key) {
    if (!value.is_number_integer() || value.get<std::int64_t>() <= 0) {
        invalid(key, "a positive whole number");
    }
    return value.get<std::int64_t>();
}

std::optional<std::int64_t> optional_positive_id(const json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    return positive_id(*found, key);
}

// For "  hi \n" first is 2 and last is 3, so two bytes are kept; a text of blanks alone comes back
// empty.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

SendFrame read_send(const json& frame) {
    SendFrame send;
    // The key has to be there even for a new chat, which is asked for with null.
    const auto& chat_id = member(frame, "chatId");
    if (!chat_id.is_null()) {
        send.chat_id = positive_id(chat_id, "chatId");
    }
    // The byte limit applies before trimming, so surrounding blanks count towards it. An empty
    // text passes here because a skill or an attachment can stand in for it; the check at the end
    // decides, on the trimmed text.
    send.text = trimmed(bounded_text(member(frame, "text"), "text", kMaxTurnTextBytes, true));
    send.mode = "default";
    // A missing mode means "default", but a null one is refused, unlike a null skill.
    if (const auto mode = frame.find("mode"); mode != frame.end()) {
        send.mode = bounded_text(*mode, "mode", kMaxFrameIdBytes, false);
        if (send.mode != "default" && send.mode != "sound_composition") {
            invalid("mode", "\"default\" or \"sound_composition\"");
        }
    }
    if (const auto skill = frame.find("skill"); skill != frame.end() && !skill->is_null()) {
        if (!skill->is_object()) {
            invalid("skill", "an object");
        }
        send.skill_id = id_text(*skill, "id");
        // Called for its check alone: the value travels on inside the copy of the skill.
        id_text(*skill, "versionId");
        send.skill = *skill;
    }
    if (const auto list = frame.find("audioAttachments"); list != frame.end()) {
        if (!list->is_array() || list->size() > kMaxAttachments) {
            invalid("audioAttachments", "a list of at most " + std::to_string(kMaxAttachments));
        }
        for (const auto& entry : *list) {
            if (!entry.is_object()) {
                invalid("audioAttachments", "a list of objects");
            }
            AudioAttachment attachment;
            attachment.name = bounded_text(member(entry, "name"), "name", 1000, false);
            if (const auto path = entry.find("path"); path != entry.end() && !path->is_null()) {
                attachment.path = bounded_text(*path, "path", 4096, false);
            }
            send.attachments.push_back(std::move(attachment));
        }
    }
    send.locale = bounded_text(member(frame, "locale"), "locale", 20, false);
    if (send.locale != "en-US" && send.locale != "zh-CN") {
        invalid("locale", "\"en-US\" or \"zh-CN\"");
    }
    send.client_turn_id = id_text(frame, "clientTurnId");
    const auto& ids = member(frame, "databaseIds");
    if (!ids.is_null()) {
        // An empty list is kept as a list and differs from null: it chooses no database at all,
        // while null sets no restriction.
        if (!ids.is_array() || ids.size() > kMaxScopeDatabases) {
            invalid("databaseIds", "null or a list of database ids");
        }
        std::vector<std::int64_t> list;
        for (const auto& id : ids) {
            list.push_back(positive_id(id, "databaseIds"));
        }
        send.database_ids = std::move(list);
    }
    if (send.text.empty() && send.skill_id.empty() && send.attachments.empty()) {
        invalid("text", "a request (or a skill or an attachment)");
    }
    return send;
}

CancelFrame read_cancel(const json& frame) {
    CancelFrame cancel;
    cancel.chat_id = optional_positive_id(frame, "chatId");
    if (const auto turn = frame.find("turnId"); turn != frame.end() && !turn->is_null()) {
        cancel.turn_id = bounded_text(*turn, "turnId", kMaxFrameIdBytes, false);
    }
    return cancel;
}

PlanActionFrame read_plan_action(const json& frame, bool execute) {
    PlanActionFrame action;
    action.execute = execute;
    action.chat_id = positive_id(member(frame, "chatId"), "chatId");
    action.workflow_id = id_text(frame, "workflowId");
    action.plan_fingerprint = id_text(frame, "planFingerprint");
    // A cancel needs no token, so one sent with it is not read.
    if (execute) {
        action.confirmation_token = id_text(frame, "confirmationToken");
    }
    return action;
}

ClarificationFrame read_clarification(const json& frame, bool cancel) {
    ClarificationFrame answer;
    answer.cancel = cancel;
    answer.chat_id = positive_id(member(frame, "chatId"), "chatId");
    answer.turn_id = id_text(frame, "turnId");
    answer.clarification_id = id_text(frame, "clarificationId");
    answer.source_message_id = optional_positive_id(frame, "sourceMessageId");
    if (!cancel) {
        answer.option_id = id_text(frame, "optionId");
    }
    return answer;
}

} // namespace

std::variant<ClientFrame, FrameError> read_client_frame(const json& frame) {
    if (!frame.is_object()) {
        return FrameError{"INVALID_FRAME", "A chat frame must be a JSON object."};
    }
    const auto type = frame.find("type");
    if (type == frame.end()) {
        return FrameError{"MISSING_KEY", "The frame is missing \"type\"."};
    }
    // A type that is not a string becomes an empty name, which matches no branch and ends as
    // UNKNOWN_FRAME instead of an exception from get.
    const std::string name = type->is_string() ? type->get<std::string>() : std::string();
    try {
        if (name == "send") {
            return ClientFrame{read_send(frame)};
        }
        if (name == "cancel") {
            return ClientFrame{read_cancel(frame)};
        }
        if (name == "execute_plan" || name == "cancel_plan") {
            return ClientFrame{read_plan_action(frame, name == "execute_plan")};
        }
        if (name == "clarification_response" || name == "clarification_cancel") {
            return ClientFrame{read_clarification(frame, name == "clarification_cancel")};
        }
    } catch (const Refusal& refusal) {
        return refusal.error;
    }
    return FrameError{"UNKNOWN_FRAME", "Unknown chat frame type."};
}

} // namespace quillarby::sidecar
