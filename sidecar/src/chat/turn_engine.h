#pragma once
// The stand-in's scripted chat turns: no model, a small rule table over the request (see the
// sidecar README) that answers from the sound index, stages and runs plans, asks clarifying
// questions and builds compositions. Everything a turn produces is stored in the chat store.

#include "chat/chat_store.h"
#include "chat/turn_frames.h"
#include "chat/turn_sounds.h"
#include "sound/library_folders.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>

namespace quillarby::sidecar {

/// Where a running turn sends its events, and how it learns that it should stop.
class TurnOutput {
public:
    virtual ~TurnOutput() = default;
    virtual void emit(std::string_view event, nlohmann::json payload) = 0;
    /// Waits the pause between two streamed pieces; false when the turn was stopped (by a
    /// "cancel" or because the connection ended) meanwhile.
    virtual bool pause() = 0;
    /// Waits before the next step of a running plan, as `pause` does unless a test paces plans.
    virtual bool plan_step() { return pause(); }
    /// True once the connection has ended (not merely the turn stopped).
    virtual bool connection_ended() const = 0;
};

class TurnEngine {
public:
    /// Attachments must name files inside `folders` (any of them).
    TurnEngine(ChatStore& chats, TurnSounds& sounds, std::shared_ptr<const LibraryFolders> folders)
        : chats_(chats), sounds_(sounds), folders_(std::move(folders)) {}

    void run_send(const SendFrame& send, TurnOutput& out);
    void run_plan_action(const PlanActionFrame& action, TurnOutput& out);
    void run_clarification(const ClarificationFrame& answer, TurnOutput& out);

    /// A turn's events as a script gives them, with the texts "$turnId" and "$chatId" replaced;
    /// the chat is made first when the send names none.
    void run_scripted(const SendFrame& send, const nlohmann::json& frames, TurnOutput& out);

private:
    struct Turn;
    void answer(Turn& turn, const std::string& text, nlohmann::json steps,
                nlohmann::json extra_metadata, TurnOutput& out);
    void search_answer(Turn& turn, const std::string& query, TurnOutput& out);
    void length_answer(Turn& turn, TurnOutput& out);
    void composition(Turn& turn, TurnOutput& out);
    void clarification(Turn& turn, TurnOutput& out);
    void staged_plan(Turn& turn, TurnOutput& out);
    void run_plan(nlohmann::json workflow, TurnOutput& out);
    void run_plan_steps(nlohmann::json& workflow, TurnOutput& out);
    /// Ends a plan that threw: stored as "failed" with a report, and an error for the page.
    void fail_plan(nlohmann::json& workflow, std::string_view reason, TurnOutput& out);

    ChatStore& chats_;
    TurnSounds& sounds_;
    std::shared_ptr<const LibraryFolders> folders_;
    /// Plan state changes of every connection go one at a time.
    std::mutex workflow_mutex_;
};

} // namespace quillarby::sidecar
