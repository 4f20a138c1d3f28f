#pragma once
// The revision history of compositions: an edit adds a revision after the head (a redo branch
// it leaves behind is dropped) once it names the head it was made on; undo and redo move the
// head along the history.

#include "chat/chat_store.h"

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace quillarby::sidecar {

/// The head revision an edit starts from.
struct CompositionHead {
    nlohmann::json composition; // as the pages read it
    nlohmann::json clips;
    double lead_ms = 0;
};

/// What an edit makes of the head: the new clip list, the lead it shows and what was done.
struct CompositionChange {
    nlohmann::json clips;
    double lead_ms = 0;
    nlohmann::json operation;
};

enum class RevisionStep { Undo, Redo };

class CompositionRevisions {
public:
    explicit CompositionRevisions(Store& store) : store_(store), chats_(store) {}

    /// The composition; throws ApiError 404 when there is none.
    nlohmann::json find(const std::string& id);
    /// The composition once `expected_head` is its head; throws ApiError 404 (no composition)
    /// or 409 (the head has moved).
    CompositionHead head(const std::string& id, const std::string& expected_head);

    /// Checks the head as `head` does, then stores what `edit` makes of it as the new head
    /// revision; answers the composition. Whatever `edit` throws leaves everything as it was.
    nlohmann::json commit(const std::string& id, const std::string& expected_head,
                          const std::function<CompositionChange(const CompositionHead&)>& edit);

    /// Moves the head one revision back or forward; throws ApiError 404 (no composition) or
    /// 409 (no revision that way).
    nlohmann::json step(const std::string& id, RevisionStep step);

private:
    static std::mutex& write_mutex();

    Store& store_;
    ChatStore chats_;
};

/// The 409 answer for an edit made on a head that has moved.
[[noreturn]] void throw_head_moved(const std::string& current_head);

} // namespace quillarby::sidecar
