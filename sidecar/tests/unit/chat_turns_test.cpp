/*
 * Drives chat turns from raw JSON frame to stored result and checks the events and database state
 * left behind. Frames pass through read_client_frame, and the typed result goes to TurnEngine,
 * which writes its events to a RecordedTurn. The fixture's tests share one temporary store per
 * test, so a plan is first staged by a send turn and then acted on, cancelled, expired or made to
 * fail, with its status read back from ChatStore. The later tests cover how a request is split
 * into sound terms and which indexed sounds a search may return.
 */
#include "app/config.h"
#include "chat/chat_schema.h"
#include "chat/chat_store.h"
#include "chat/chat_store_schema.h"
#include "chat/turn_engine.h"
#include "chat/turn_frames.h"
#include "joined_migrations.h"
#include "sound/index_store.h"
#include "sound/indexer.h"
#include "sound/sound_library.h"
#include "sound/sound_schema.h"
#include "sound_fixtures.h"
#include "store/core_schema.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;

// Base for the frame tests: it is accepted in shape, with null standing for optional values, so a
// test can change one key and blame the outcome on that change.
json send_frame() {
    return json::parse(R"({"type":"send","chatId":null,"text":"door","mode":"default",
        "locale":"en-US","clientTurnId":"t1","databaseIds":null})");
}

// Takes the frame by value, so the caller's copy stays as it was. The key is added if absent and
// replaced otherwise.
json with(json frame, const std::string& key, json value) {
    frame[key] = std::move(value);
    return frame;
}

// Removes the key altogether, which is not the same as null: the base frame has a null chatId, yet
// a frame lacking chatId is refused with MISSING_KEY.
json without(json frame, const std::string& key) {
    frame.erase(key);
    return frame;
}

TEST(SidecarChatTurnFrames, RefusesBadFramesWithTheirCodes) {
    const json plan = {{"type", "execute_plan"},
                       {"chatId", 3},
                       {"workflowId", "w"},
                       {"planFingerprint", "f"},
                       {"confirmationToken", "t"}};
    const json answer = {{"type", "clarification_response"},
                         {"chatId", 3},
                         {"turnId", "t1"},
                         {"clarificationId", "c"},
                         {"optionId", "o"}};
    // After the first five rows, which test the frame's shape and type, a row spoils one thing in
    // an otherwise complete frame. The long text is one byte over kMaxTurnTextBytes, so it pins
    // the limit itself, and the list {1, -2} shows that one bad id refuses the whole frame.
    const std::vector<std::pair<json, std::string>> cases = {
        {json::array(), "INVALID_FRAME"},
        {json("send"), "INVALID_FRAME"},
        {json::object(), "MISSING_KEY"},
        {{{"type", "dance"}}, "UNKNOWN_FRAME"},
        {{{"type", 7}}, "UNKNOWN_FRAME"},
        {without(send_frame(), "chatId"), "MISSING_KEY"},
        {without(send_frame(), "clientTurnId"), "MISSING_KEY"},
        {without(send_frame(), "databaseIds"), "MISSING_KEY"},
        {with(send_frame(), "chatId", 0), "INVALID_VALUE"},
        {with(send_frame(), "chatId", "7"), "INVALID_VALUE"},
        {with(send_frame(), "text", "   "), "INVALID_VALUE"},
        {with(send_frame(), "text", std::string(kMaxTurnTextBytes + 1, 'a')), "INVALID_VALUE"},
        {with(send_frame(), "mode", "freestyle"), "INVALID_VALUE"},
        {with(send_frame(), "locale", "fr-FR"), "INVALID_VALUE"},
        {with(send_frame(), "databaseIds", json::array({1, -2})), "INVALID_VALUE"},
        {with(send_frame(), "audioAttachments", json::array({{{"path", "/a.wav"}}})),
         "MISSING_KEY"},
        {with(send_frame(), "skill", {{"id", "sound_composition"}}), "MISSING_KEY"},
        {without(plan, "confirmationToken"), "MISSING_KEY"},
        {with(plan, "workflowId", ""), "INVALID_VALUE"},
        {without(answer, "optionId"), "MISSING_KEY"},
        {with(answer, "sourceMessageId", -1), "INVALID_VALUE"},
    };
    for (const auto& [frame, code] : cases) {
        const auto read = read_client_frame(frame);
        // get_if gives null when the frame was accepted, so the assertion has to come before error
        // is dereferenced. The dumped frame tells which row failed.
        const auto* error = std::get_if<FrameError>(&read);
        ASSERT_NE(error, nullptr) << frame.dump();
        EXPECT_EQ(error->code, code) << frame.dump();
        EXPECT_FALSE(error->message.empty());
    }
}

TEST(SidecarChatTurnFrames, ReadsGoodFrames) {
    // Blank text is allowed here because a skill is set, and it reads as an empty string. The same
    // kind of text without a skill is INVALID_VALUE in the test above.
    auto frame = with(send_frame(), "text", "  ");
    frame["skill"] = {{"id", "tidy"}, {"versionId", "v1"}};
    frame["databaseIds"] = json::array({2, 5});
    const auto read = read_client_frame(frame);
    // send refers into read, so read must outlive it. std::get throws if the frame was refused or
    // has another type, which fails the test.
    const auto& send = std::get<SendFrame>(std::get<ClientFrame>(read));
    EXPECT_EQ(send.text, "");
    EXPECT_EQ(send.skill_id, "tidy");
    EXPECT_EQ(send.database_ids, (std::vector<std::int64_t>{2, 5}));
    EXPECT_FALSE(send.chat_id.has_value());

    const auto cancel = read_client_frame({{"type", "cancel"}});
    EXPECT_TRUE(std::holds_alternative<CancelFrame>(std::get<ClientFrame>(cancel)));
    // Dismissing a question yields the same ClarificationFrame type as answering it, told apart by
    // the cancel flag, and needs no optionId.
    const auto dismiss = read_client_frame({{"type", "clarification_cancel"},
                                            {"chatId", 3},
                                            {"turnId", "t"},
                                            {"clarificationId", "c"}});
    EXPECT_TRUE(std::get<ClarificationFrame>(std::get<ClientFrame>(dismiss)).cancel);
}

/// Records a turn's events; `stop_after` pauses end the turn (as a cancel or a closed socket).
class RecordedTurn : public TurnOutput {
public:
    void emit(std::string_view event, json payload) override {
        events.push_back({{"event", event}, {"payload", std::move(payload)}});
    }
    // True lets the turn go on. A negative stop_after never stops it; otherwise that many calls
    // pass and the next one stops. With stop_after = 1 the first call compares 0 < 1 and passes,
    // the second compares 1 < 1 and ends the turn.
    bool pause() override { return stop_after < 0 || pauses++ < stop_after; }
    // Tells the engine why a pause failed: false reads as a cancel by the user, true as a lost
    // connection, and the two leave different workflow statuses.
    bool connection_ended() const override { return connection_gone; }

    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& event : events) {
            list.push_back(event["event"]);
        }
        return list;
    }
    // Returns the payload of the first event with this name, or null. The pointer goes into
    // events, so a later emit may invalidate it; call this once the turn is over.
    const json* find(std::string_view name) const {
        for (const auto& event : events) {
            if (event["event"] == name) {
                return &event["payload"];
            }
        }
        return nullptr;
    }

    // Objects with the keys "event" and "payload", in the order they were emitted; tests rely on
    // that order for the first and last event.
    std::vector<json> events;
    int stop_after = -1;
    int pauses = 0;
    bool connection_gone = false;
};

// Chats and sounds live in one database file here, so its migrations must cover the tables of
// both.
std::vector<Migration> chat_turns_migrations() {
    return testing::joined_migrations({core_migrations(), sound_index_migrations(),
                                       library_folder_migrations(), chat_schema_migrations(),
                                       chat_store_migrations()});
}

class SidecarChatTurns : public ::testing::Test {
protected:
    SidecarChatTurns()
        : store_(dir_.path() / kDatabaseFileName, chat_turns_migrations()), chats_(store_),
          sounds_(store_, {}),
          engine_(chats_, sounds_,
                  std::make_shared<LibraryFolders>(store_, std::vector<std::filesystem::path>{})) {}

    /// Stages a plan in a new chat; answers the workflow of its "plan" event.
    json staged_plan() {
        RecordedTurn turn;
        const auto read = read_client_frame(with(send_frame(), "text", "plan rain"));
        engine_.run_send(std::get<SendFrame>(std::get<ClientFrame>(read)), turn);
        const auto* plan = turn.find("plan");
        // ASSERT_NE can't be used in a function that returns a value, so a missing plan is
        // recorded as a failure and a null json is returned instead of dereferencing null.
        EXPECT_NE(plan, nullptr);
        return plan == nullptr ? json() : (*plan)["workflow"];
    }

    // Builds the frame from the workflow's own id, fingerprint and token, so unaltered it matches
    // the stored plan. The values are given by position and must follow the field order of
    // PlanActionFrame.
    static PlanActionFrame action(const json& workflow, bool execute) {
        return {execute, workflow["chatId"].get<std::int64_t>(), workflow["workflowId"],
                workflow["planFingerprint"], workflow["confirmationToken"]};
    }

    // Really runs the action in a fresh turn: a frame that is not refused acts on the plan, and
    // the answer is "none" when no error event came.
    std::string refusal(const PlanActionFrame& frame) {
        RecordedTurn turn;
        engine_.run_plan_action(frame, turn);
        const auto* error = turn.find("error");
        return error == nullptr ? std::string("none") : (*error)["code"].get<std::string>();
    }

    std::string stored_status(const json& workflow) {
        // A chat without a workflow gives a null status here, and converting that to a string
        // throws, so a missing workflow fails the test rather than passing as an empty status.
        return chats_.workflow(workflow["chatId"].get<std::int64_t>()).value_or(json())["status"];
    }

    // Members are built in this order and destroyed in reverse. The store needs the folder's path,
    // and the chats, sounds and engine are built from members above them, so keep the order.
    testing::TempDir dir_;
    Store store_;
    ChatStore chats_;
    TurnSounds sounds_;
    TurnEngine engine_;
};

TEST_F(SidecarChatTurns, RunsNoPlanThatIsStaleWronglyConfirmedOrSettled) {
    const json workflow = staged_plan();
    // The altered frames differ from the right one in a single field, so a refusal code can be
    // traced to one check.
    auto stale = action(workflow, true);
    stale.plan_fingerprint = "fp_other";
    auto guessed = action(workflow, true);
    guessed.confirmation_token = "guess";
    auto other = action(workflow, true);
    other.workflow_id = "wf_other";
    auto unknown_chat = action(workflow, true);
    unknown_chat.chat_id = 999;
    EXPECT_EQ(refusal(stale), "WORKFLOW_STALE");
    EXPECT_EQ(refusal(guessed), "WORKFLOW_TOKEN_INVALID");
    EXPECT_EQ(refusal(other), "WORKFLOW_NOT_FOUND");
    EXPECT_EQ(refusal(unknown_chat), "CHAT_NOT_FOUND");
    // The refusals must not use up the plan: it is still staged, which is why the right frame can
    // run below.
    EXPECT_EQ(stored_status(workflow), "staged");

    RecordedTurn run;
    engine_.run_plan_action(action(workflow, true), run);
    EXPECT_EQ(run.names().front(), "workflow.start");
    EXPECT_EQ(run.names().back(), "workflow.done");
    EXPECT_EQ(stored_status(workflow), "completed");
    // The confirmation was good for one run.
    EXPECT_EQ(refusal(action(workflow, true)), "WORKFLOW_NOT_STAGED");
    // Once settled, the plan also refuses the action with execute set to false, so a late one
    // can't overwrite the completed status.
    EXPECT_EQ(refusal(action(workflow, false)), "WORKFLOW_NOT_STAGED");
}

TEST_F(SidecarChatTurns, AnExpiredConfirmationRunsNothing) {
    json workflow = staged_plan();
    // Frames carry no expiry, so it is changed in the stored workflow. Token and fingerprint still
    // match, leaving the expiry as the only ground for refusal.
    workflow["confirmationExpiresAt"] = 1.0;
    chats_.put_workflow(workflow["chatId"].get<std::int64_t>(), workflow);
    EXPECT_EQ(refusal(action(workflow, true)), "WORKFLOW_TOKEN_EXPIRED");
    EXPECT_EQ(stored_status(workflow), "staged");
}

TEST_F(SidecarChatTurns, APlanStoppedMidwayIsCancelledOrInterrupted) {
    const json cancelled = staged_plan();
    RecordedTurn stopped;
    // The first pause passes and the second ends the run, so the plan stops after it has begun but
    // before it is done.
    stopped.stop_after = 1;
    engine_.run_plan_action(action(cancelled, true), stopped);
    EXPECT_EQ(stopped.names().back(), "workflow.cancelled");
    EXPECT_EQ(stored_status(cancelled), "cancelled");

    const json interrupted = staged_plan();
    RecordedTurn gone;
    gone.stop_after = 0;
    gone.connection_gone = true;
    engine_.run_plan_action(action(interrupted, true), gone);
    // With the connection gone, the first pause ends the run and no closing event follows; only
    // the stored status tells what happened.
    EXPECT_EQ(gone.names(), (std::vector<std::string>{"workflow.start", "workflow.progress"}));
    EXPECT_EQ(stored_status(interrupted), "interrupted");
}

/// A turn whose output fails on the plan's second progress event, as a plan step that throws.
class FailingPlanTurn : public RecordedTurn {
public:
    void emit(std::string_view event, json payload) override {
        // The counter moves only for progress events, and equals 2 just once. The second progress
        // event throws and is not recorded, while later events, such as the error, still get
        // through.
        if (event == "workflow.progress" && ++progress == 2) {
            throw std::runtime_error("the sound index is unavailable");
        }
        // The base class must be named, or this call would recurse into the override.
        RecordedTurn::emit(event, std::move(payload));
    }
    int progress = 0;
};

TEST_F(SidecarChatTurns, APlanThatThrowsEndsAsFailedWithAnError) {
    const json workflow = staged_plan();
    FailingPlanTurn run;
    engine_.run_plan_action(action(workflow, true), run);
    EXPECT_EQ(stored_status(workflow), "failed");
    ASSERT_EQ(run.names().back(), "error");
    const json& error = run.events.back()["payload"];
    EXPECT_EQ(error["code"], "WORKFLOW_FAILED");
    // The error event carries the workflow in its final state, matching the stored one.
    EXPECT_EQ(error["workflow"]["status"], "failed");
    EXPECT_NE(error["message"].get<std::string>().find("the sound index is unavailable"),
              std::string::npos);
}

TEST_F(SidecarChatTurns, WorkflowsStoredAsRunningAreInterruptedAtStart) {
    json running = staged_plan();
    // Imitates a process that ended during a run: both the workflow and its first step are stored
    // as running.
    running["status"] = "running";
    running["steps"][0]["status"] = "running";
    chats_.put_workflow(running["chatId"].get<std::int64_t>(), running);
    // A send without a chatId opens a new chat, so this second workflow doesn't replace the first.
    // It shows that staged plans are left alone.
    const json staged = staged_plan();

    // The result is the number of workflows changed: one here, and zero on the repeat below
    // because none is running any more.
    EXPECT_EQ(chats_.interrupt_running_workflows("Stopped."), 1u);
    const json stored = chats_.workflow(running["chatId"].get<std::int64_t>()).value_or(json());
    EXPECT_EQ(stored["status"], "interrupted");
    EXPECT_EQ(stored["interruptionReason"], "Stopped.");
    // The workflow becomes interrupted, but its running step becomes cancelled.
    EXPECT_EQ(stored["steps"][0]["status"], "cancelled");
    EXPECT_EQ(stored_status(staged), "staged");
    EXPECT_EQ(chats_.interrupt_running_workflows("Stopped."), 0u);
}

TEST_F(SidecarChatTurns, ACancelledAnswerIsNotStored) {
    RecordedTurn turn;
    turn.stop_after = 1;
    const auto read = read_client_frame(with(send_frame(), "text", "rain on a tin roof"));
    engine_.run_send(std::get<SendFrame>(std::get<ClientFrame>(read)), turn);
    EXPECT_EQ(turn.names().back(), "cancelled");
    const auto chat_id = (*turn.find("session"))["chatId"].get<std::int64_t>();
    const auto stored = chats_.messages(chat_id).value();
    // The user's message is kept although the turn was cancelled; the unfinished answer adds no
    // second message.
    ASSERT_EQ(stored["messages"].size(), 1u);
    EXPECT_EQ(stored["messages"][0]["role"], "user");
}

TEST(SidecarChatSoundTerms, SplitsARequestIntoTheSoundsItAsksFor) {
    // Filler words and the word "sound" drop out, and commas, "&", "and", "or", "plus" and the
    // Chinese marks split terms. Words between separators stay together, as in "metal door creak".
    // A repeated term counts once, and a request with nothing but filler gives an empty list.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"find me an explosion and a door sound", {"explosion", "door"}},
        {"Rain, thunder & wind please", {"rain", "thunder", "wind"}},
        {"I need a metal door creak", {"metal door creak"}},
        {"glass break or wood crack plus a scream", {"glass break", "wood crack", "scream"}},
        {"door and door", {"door"}},
        {"find me a sound", {}},
        {"雨声，雷声、风声", {"雨声", "雷声", "风声"}},
    };
    for (const auto& [request, terms] : cases) {
        EXPECT_EQ(sound_terms(request), terms) << request;
    }
}

TEST(SidecarChatSoundTerms, FindsTheSoundsOfDatabasesMadeByImportsButNotOfFoldersNoLongerGiven) {
    testing::TempDir dir;
    const auto imported = dir.path() / "imported";
    const auto dropped = dir.path() / "dropped";
    testing::write_sound(imported / "Gong Low.wav", {1, 8000, 800});
    testing::write_sound(dropped / "Gong High.wav", {1, 8000, 800});
    Store store(dir.path() / kDatabaseFileName, chat_turns_migrations());
    // A database a page made and imported into, and one of a library folder given no more.
    std::vector<std::string> notices;
    SoundLibrary library(store, {}, notices);
    const auto made = library.create_database("Mine");
    const auto old = store.with([&](Database& db) {
        return ensure_sound_database(db, std::filesystem::canonical(dropped));
    });
    // Both folders are indexed, so the missing "Gong High.wav" below is due to its folder not
    // being given, not to an absent index.
    index_library_folder(store, made.id, std::filesystem::canonical(imported), {});
    index_library_folder(store, old.id, std::filesystem::canonical(dropped), {});
    TurnSounds sounds(store, {});
    const auto found = sounds.search("gong", std::nullopt, 8);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Gong Low.wav");
}

TEST(SidecarChatSoundTerms, ARequestForTwoSoundsFindsBoth) {
    testing::TempDir dir;
    const auto folder = dir.path() / "library";
    // Door names share words that the request's filler words start ("an", "a", "sound"), more
    // of them than the search shows; one explosion; unrelated sounds that make words rare.
    for (int i = 1; i <= 10; ++i) {
        const auto n = std::to_string(i);
        testing::write_sound(folder / ("Door Antique Apartment Sound " + n + ".wav"),
                             {1, 8000, 800});
        testing::write_sound(folder / ("Wind " + n + ".wav"), {1, 8000, 800});
        testing::write_sound(folder / ("Rain " + n + ".wav"), {1, 8000, 800});
        testing::write_sound(folder / ("Birds " + n + ".wav"), {1, 8000, 800});
    }
    testing::write_sound(folder / "Explosion Big.wav", {1, 8000, 800});
    const auto root = std::filesystem::canonical(folder);
    Store store(dir.path() / kDatabaseFileName, chat_turns_migrations());
    const auto database = store.with([&](Database& db) { return ensure_sound_database(db, root); });
    index_library_folder(store, database.id, root, {});
    // The folder is passed as a root this time, so the sounds of its database count in searches.
    TurnSounds sounds(store, {root});
    const std::string request = "find me an explosion and a door sound";
    const auto whole_sentence = sounds.search(request, std::nullopt, 8);
    ASSERT_EQ(whole_sentence.size(), 8u);
    for (const auto& sound : whole_sentence) {
        EXPECT_NE(sound.name, "Explosion Big.wav"); // the fault of one search for the sentence
    }

    ChatStore chats(store);
    TurnEngine engine(
        chats, sounds,
        std::make_shared<LibraryFolders>(store, std::vector<std::filesystem::path>{root}));

    RecordedTurn turn;
    const auto read = read_client_frame(with(send_frame(), "text", request));
    engine.run_send(std::get<SendFrame>(std::get<ClientFrame>(read)), turn);
    const auto* done = turn.find("assistant.done");
    ASSERT_NE(done, nullptr);
    // The metadata is a JSON text held inside the JSON payload, so it needs a parse of its own.
    const auto metadata = json::parse((*done)["message"]["metadata_json"].get<std::string>());
    const auto& found = metadata["smartSearchResult"]["sounds"];
    std::vector<std::string> names;
    for (const auto& sound : found) {
        names.push_back(sound["name"]);
    }
    ASSERT_FALSE(names.empty());
    // The best of each term first, then the rest in turns.
    EXPECT_EQ(names.front(), "Explosion Big.wav");
    // Then the doors, up to the turn's limit of 8.
    EXPECT_EQ(names.size(), 8u);
    // Starts at 1 because the explosion holds place 0. There is one explosion and ten doors, so
    // seven doors fill the other places up to 8.
    for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_TRUE(names[i].starts_with("Door")) << names[i];
    }
    // The search goes term by term, but the result keeps the user's full sentence as its query.
    EXPECT_EQ(metadata["smartSearchResult"]["query"], request);
}

} // namespace
} // namespace quillarby::sidecar
