#pragma once
// The chats as the chat routes read them, and the writes that fill them: sessions, messages,
// each chat's current workflow and its compositions with their revisions.

#include "store/store.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

/// A composition to store: its fields besides clips and revisions, and the clip list of each
/// revision, oldest first; the head is the revision at `head_index`.
struct NewComposition {
    std::string id; // empty: a fresh id is made
    nlohmann::json fields = nlohmann::json::object();
    std::vector<nlohmann::json> revision_clips;
    std::size_t head_index = 0;
};

class ChatStore {
public:
    explicit ChatStore(Store& store) : store_(store) {}

    /// {"sessions": [...]}, the most recently changed chat first.
    nlohmann::json sessions();
    /// The messages answer of one chat; nothing when the chat does not exist.
    std::optional<nlohmann::json> messages(std::int64_t chat_id);
    /// The compositions of one chat in creation order; nothing when the chat does not exist.
    std::optional<nlohmann::json> compositions(std::int64_t chat_id);
    /// One composition as the pages read it; nothing when there is no such composition.
    std::optional<nlohmann::json> composition(const std::string& id);

    std::int64_t create_chat(std::optional<std::string_view> title);
    /// Appends a message (role "user" or "assistant"); `metadata_json` is stored as given.
    std::int64_t append_message(std::int64_t chat_id, std::string_view role,
                                std::string_view message, std::string_view metadata_json);
    /// One message as the pages read it; nothing when there is no such message in the chat.
    std::optional<nlohmann::json> message(std::int64_t chat_id, std::int64_t message_id);
    /// Replaces a message's metadata (a JSON text, stored as given).
    void replace_message_metadata(std::int64_t message_id, std::string_view metadata_json);
    /// The chat's current workflow; nothing when it has none.
    std::optional<nlohmann::json> workflow(std::int64_t chat_id);
    /// Whether the chat exists.
    bool has_chat(std::int64_t chat_id);
    /// Replaces the chat's current workflow.
    void put_workflow(std::int64_t chat_id, const nlohmann::json& workflow);
    /// Marks every workflow stored as "running" as "interrupted" with `reason`: run at start-up,
    /// when no plan can still be running. Answers how many were marked.
    std::size_t interrupt_running_workflows(std::string_view reason);
    /// Stores a composition with its revisions; answers it as the pages read it. Throws
    /// std::invalid_argument when it has no revision or the head is out of range.
    nlohmann::json add_composition(std::int64_t chat_id, const NewComposition& composition);

private:
    Store& store_;
};

/// A fresh id for a server-issued record: `prefix` and 16 random URL-safe characters.
std::string random_record_id(std::string_view prefix);

} // namespace quillarby::sidecar
