#pragma once
// The frames a page sends on the chat socket, read and checked. A frame that does not pass is
// answered with an "error" event carrying the code and message of `FrameError`; the socket stays.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

struct FrameError {
    std::string code;
    std::string message;
};

struct AudioAttachment {
    std::string name;
    std::optional<std::string> path;
};

struct SendFrame {
    std::optional<std::int64_t> chat_id; // nothing: a new chat
    std::string text;
    std::string mode; // "default" or "sound_composition"
    /// The skill as sent (`id`, `versionId`, `profileRevisionId`), when given.
    std::optional<nlohmann::json> skill;
    std::string skill_id;
    std::vector<AudioAttachment> attachments;
    std::string locale;
    std::string client_turn_id;
    std::optional<std::vector<std::int64_t>> database_ids; // nothing: every database
};

struct CancelFrame {
    std::optional<std::int64_t> chat_id;
    std::optional<std::string> turn_id;
};

struct PlanActionFrame {
    bool execute = false; // else a cancel
    std::int64_t chat_id = 0;
    std::string workflow_id;
    std::string plan_fingerprint;
    std::string confirmation_token; // execute only
};

struct ClarificationFrame {
    bool cancel = false; // else a response
    std::int64_t chat_id = 0;
    std::string turn_id;
    std::string clarification_id;
    std::optional<std::int64_t> source_message_id;
    std::string option_id; // response only
};

using ClientFrame = std::variant<SendFrame, CancelFrame, PlanActionFrame, ClarificationFrame>;

inline constexpr std::size_t kMaxTurnTextBytes = 20000;
inline constexpr std::size_t kMaxFrameIdBytes = 200;
inline constexpr std::size_t kMaxAttachments = 8;
inline constexpr std::size_t kMaxScopeDatabases = 1000;

/// Reads one client frame; codes "INVALID_FRAME" (not an object), "UNKNOWN_FRAME" (no known
/// `type`), "MISSING_KEY" and "INVALID_VALUE".
std::variant<ClientFrame, FrameError> read_client_frame(const nlohmann::json& frame);

} // namespace quillarby::sidecar
