/*
 * Runs a chat turn from a received frame to its last event, writing to the chat store and emitting
 * to TurnOutput on the way. run_send checks the frame before it stores anything, then picks one
 * kind of answer from the attachments, mode, skill and words. Two kinds stop halfway for the user:
 * a question is kept in the user message's metadata and a plan in the chat's workflow, where
 * run_clarification or run_plan_action finds it when a later frame arrives. Workflow writes happen
 * under workflow_mutex_, and longer work asks TurnOutput between its parts whether to go on.
 */
#include "chat/turn_engine.h"

#include "app/wall_clock.h"
#include "security/token.h"
#include "sound/sound_file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

// In bytes, not characters: 24 bytes hold 24 ASCII letters or 8 Chinese characters of three bytes
// each.
constexpr std::size_t kPieceBytes = 24;
constexpr int kSearchLimit = 8;
// Used both as the search limit per role and as the candidate count reported with the composition,
// so the two agree.
constexpr int kCandidatesPerRole = 5;
constexpr int kMaxRoles = 3;
constexpr std::size_t kMaxOptions = 5;
// Ten minutes, counted from the moment the plan is staged.
constexpr double kConfirmationSeconds = 600;

/// The first `limit` bytes of a UTF-8 text, never cutting a character.
std::string utf8_prefix(std::string_view text, std::size_t limit) {
    // A text that fits is returned whole, which also guarantees that text[limit] exists in the
    // loop below.
    if (text.size() <= limit) {
        return std::string(text);
    }
    std::size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
    // starts one. With "a" followed by eight three-byte characters (25 bytes) and a limit of 24,
    // bytes 24 and 23 are continuations and the cut lands at 22.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end));
}

/// Pieces of about kPieceBytes, cut between UTF-8 characters.
std::vector<std::string> pieces_of(std::string_view text) {
    std::vector<std::string> pieces;
    while (!text.empty()) {
        std::string piece = utf8_prefix(text, kPieceBytes);
        // An empty prefix would remove nothing from the text and the loop would never end, so at
        // least one byte is taken here.
        if (piece.empty()) { // one character longer than a piece
            piece = std::string(text.substr(0, std::min(text.size(), std::size_t{4})));
        }
        text.remove_prefix(piece.size());
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Two decimals, so 1.5 becomes "1.50 s". snprintf cuts the text at the buffer's size instead of
// writing past it.
std::string seconds_text(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f s", seconds);
    return buffer;
}

// Builds one entry of the turn's trace. The same entries go out as "timeline" events and are
// stored with the message, so a page can show them live or from history. Sequence numbers start at
// 1 within a turn, and the id doubles as the kind.
json step(std::string_view id, std::string_view title, std::string_view detail,
          std::string_view status, const std::string& turn_id, int sequence) {
    return {{"id", id},
            {"kind", id},
            {"title", title},
            {"detail", detail},
            {"status", status},
            {"turnId", turn_id},
            {"sequence", sequence},
            {"timestamp", now_seconds()}};
}

// An estimate from byte lengths, not a real token count. A request of 40 bytes and an answer of
// 100 give 40/4+32 = 42 input, 100/4+1 = 26 output and 68 in total. Chinese text counts three
// bytes for most characters.
json token_usage(std::string_view request, std::string_view answer) {
    const auto input = static_cast<std::int64_t>(request.size() / 4 + 32);
    const auto output = static_cast<std::int64_t>(answer.size() / 4 + 1);
    return {{"inputTokens", input}, {"outputTokens", output}, {"totalTokens", input + output}};
}

json error_payload(std::string_view code, std::string_view message) {
    return {{"code", code}, {"message", message}};
}

/// Replaces every text exactly equal to a key of `values` by its value, everywhere in `frame`.
json substituted(const json& frame, const std::map<std::string, json>& values) {
    // Only a whole text is replaced: "$chatId" alone becomes the chat's number and keeps that JSON
    // type, while "chat $chatId" stays as it is.
    if (frame.is_string()) {
        const auto found = values.find(frame.get<std::string>());
        return found == values.end() ? frame : found->second;
    }
    if (frame.is_array() || frame.is_object()) {
        json copy = frame;
        // Iterating over an object visits its values, so keys are left unchanged. The recursion
        // reaches nested arrays and objects.
        for (auto& item : copy) {
            item = substituted(item, values);
        }
        return copy;
    }
    return frame;
}

// The standard does not promise the same std::hash value in another run of the program. The result
// is therefore fit for comparing with a stored copy, as run_plan_action does, and not for
// computing again later.
std::string hex_hash(std::string_view text) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%016zx", std::hash<std::string_view>{}(text));
    return buffer;
}

// Compares without leaving at the first difference, so the time taken does not tell how many
// leading characters were right. Differences are gathered with OR into one byte that must end as
// zero.
bool same_secret(std::string_view a, std::string_view b) {
    // Unequal lengths count as a difference from the start; otherwise a longer b that begins with
    // a would pass, as the loop covers only the length of a.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    }
    return difference == 0;
}

json parsed_metadata(const json& message) {
    const auto text = message.value("metadata_json", std::string("{}"));
    // With false as the last argument a parse failure gives a discarded value instead of an
    // exception. That value is not an object, so broken metadata is treated as empty.
    json metadata = json::parse(text, nullptr, false);
    return metadata.is_object() ? metadata : json::object();
}

} // namespace

// What the answering methods share about the turn in progress. It holds the frame by reference, so
// the SendFrame must outlive it; run_clarification keeps its own frame in a local for that reason.
struct TurnEngine::Turn {
    const SendFrame& send;
    std::int64_t chat_id = 0;
    std::int64_t user_message_id = 0;
    bool chinese = false;
    /// Set when the turn continues a clarification: the text to answer instead of the request.
    std::string query;

    // The two ids that tie an event to its turn; callers add their own keys to the object.
    json ids() const { return {{"turnId", send.client_turn_id}, {"chatId", chat_id}}; }
    std::string text(std::string_view en, std::string_view zh) const {
        return std::string(chinese ? zh : en);
    }
};

// The common end of the answers: streams the text in pieces, stores it as the assistant's message,
// then reports that message and the end of the turn. Callers emit their own timeline events first
// and pass the same steps in for storage.
void TurnEngine::answer(Turn& turn, const std::string& text, json steps, json extra_metadata,
                        TurnOutput& out) {
    out.emit("status", {{"state", "arranging"}, {"turnId", turn.send.client_turn_id}});
    out.emit("assistant.start", turn.ids());
    for (const auto& piece : pieces_of(text)) {
        // A false pause ends the turn before anything is stored, so a stopped answer leaves no
        // assistant message. The "cancelled" event is sent only while there is still a connection
        // to receive it.
        if (!out.pause()) {
            if (!out.connection_ended()) {
                out.emit("cancelled", turn.ids());
            }
            return;
        }
        json delta = turn.ids();
        delta["text"] = piece;
        out.emit("assistant.delta", std::move(delta));
    }
    json metadata = std::move(extra_metadata);
    // Set after the caller's metadata is taken over, so these keys win over equal ones in it.
    metadata["turnId"] = turn.send.client_turn_id;
    metadata["turnTrace"] = {{"turnId", turn.send.client_turn_id}, {"steps", std::move(steps)}};
    metadata["tokenUsage"] = token_usage(turn.send.text, text);
    const auto id = chats_.append_message(turn.chat_id, "assistant", text, metadata.dump());
    json done = turn.ids();
    // The stored message is read back so that the page gets it as the history would show it; if it
    // cannot be found, the field is null.
    done["message"] = chats_.message(turn.chat_id, id).value_or(json(nullptr));
    out.emit("assistant.done", std::move(done));
    out.emit("turn.done", turn.ids());
}

// The query is passed apart from the frame because the two differ after a clarification: there the
// chosen label is searched, while the frame keeps the original request.
void TurnEngine::search_answer(Turn& turn, const std::string& query, TurnOutput& out) {
    const auto& id = turn.send.client_turn_id;
    out.emit("status", {{"state", "searching"}, {"turnId", id}});
    // A request for several sounds ("an explosion and a door") looks for each of them.
    const auto terms = sound_terms(query);
    // When no separate terms are recognised, the whole query is searched as one text.
    const auto sounds = terms.empty()
                            ? sounds_.search(query, turn.send.database_ids, kSearchLimit)
                            : sounds_.search_terms(terms, turn.send.database_ids, kSearchLimit);
    // Used in the trace only when there are at least two terms; the terms door and rain would read
    // "door", "rain".
    std::string looked_for;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        looked_for += std::string(i == 0 ? "" : ", ") + "\"" + terms[i] + "\"";
    }
    json list = json::array();
    std::string names;
    for (const auto& sound : sounds) {
        list.push_back(turn_sound_json(sound, true));
        names += (names.empty() ? "" : ", ") + sound.name;
    }
    const std::string text =
        sounds.empty() ? turn.text("No sounds in the chosen databases match \"" + query + "\".",
                                   "所选声音库中没有与“" + query + "”匹配的声音。")
                       : turn.text("Found " + std::to_string(sounds.size()) + " sounds for \"" +
                                       query + "\": " + names + ".",
                                   "为“" + query + "”找到 " + std::to_string(sounds.size()) +
                                       " 个声音：" + names + "。");
    // The trace is built after the search because its second step reports the number of hits.
    json steps = json::array({
        step("parse_natural_language", "Understand request",
             terms.size() > 1 ? "Read the request as searches for " + looked_for + "."
                              : std::string("Read the request as a search."),
             "completed", id, 1),
        step("search", "Search the sound library",
             "Found " + std::to_string(sounds.size()) + " matching sounds.", "completed", id, 2),
        step("respond", "Answer", "Listed the best matches.", "completed", id, 3),
    });
    for (const auto& entry : steps) {
        out.emit("timeline", entry);
    }
    // The hits travel in the message's metadata as well as in its text, so the list is stored
    // together with the answer.
    answer(
        turn, text, std::move(steps),
        {{"smartSearchResult",
          {{"query", query}, {"sounds", std::move(list)}, {"warning", ""}, {"refining", false}}}},
        out);
}

// Answers a turn with attachments by comparing lengths. Only the first attachment is used, and the
// request's text does not affect the search.
void TurnEngine::length_answer(Turn& turn, TurnOutput& out) {
    const auto& id = turn.send.client_turn_id;
    // Checked before the turn started: the first attachment has an allowed, readable path.
    const auto& attachment = turn.send.attachments.front();
    // run_send did not keep the file it opened for its check, so the path is checked and opened
    // afresh here.
    const auto guard = folders_->everything();
    const auto checked = guard->check(*attachment.path);
    // Stays zero if the file cannot be opened at this point or reports no sample rate; the answer
    // then goes on with a length of 0.00 s.
    double seconds = 0;
    if (auto file = SoundFile::open_opened(open_allowed_file(*guard, checked.file));
        auto* open = std::get_if<SoundFile>(&file)) {
        const auto& info = open->info();
        // Frames divided by the sample rate: 88200 frames at 44100 give 2 seconds. The test keeps
        // a rate of zero out of the division.
        seconds = info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : 0;
    }
    out.emit("status", {{"state", "searching"}, {"turnId", id}});
    // The search gets the path of the attachment as checked, not as the frame spelled it.
    const auto sounds =
        sounds_.near_length(seconds, checked.file.string(), turn.send.database_ids, kSearchLimit);
    json list = json::array();
    std::string names;
    for (const auto& sound : sounds) {
        list.push_back(turn_sound_json(sound, false));
        names +=
            (names.empty() ? "" : ", ") + sound.name + " (" + seconds_text(sound.duration) + ")";
    }
    const std::string length = seconds_text(seconds);
    const std::string text =
        sounds.empty() ? turn.text("No other sounds in the chosen databases to compare with " +
                                       attachment.name + " (" + length + ").",
                                   "所选声音库中没有可与 " + attachment.name + "（" + length +
                                       "）比较的声音。")
                       : turn.text("Sounds near the length of " + attachment.name + " (" + length +
                                       "): " + names + ".",
                                   "与 " + attachment.name + "（" + length + "）时长相近的声音：" +
                                       names + "。");
    json steps = json::array({
        step("parse_natural_language", "Understand request",
             "Read the attached file's length: " + length + ".", "completed", id, 1),
        step("search", "Search the sound library",
             "Found " + std::to_string(sounds.size()) + " sounds of a similar length.", "completed",
             id, 2),
        step("respond", "Answer", "Listed the nearest lengths.", "completed", id, 3),
    });
    for (const auto& entry : steps) {
        out.emit("timeline", entry);
    }
    // The attachment's name stands in as the query, since no search text was used.
    answer(turn, text, std::move(steps),
           {{"smartSearchResult",
             {{"query", attachment.name},
              {"sounds", std::move(list)},
              {"warning", ""},
              {"refining", false}}}},
           out);
}

// Turns the request into up to three roles, searches each one separately and places the first hit
// of each as a clip. The intent is announced before the search, so it has to be cleared again if
// nothing is found.
void TurnEngine::composition(Turn& turn, TurnOutput& out) {
    const auto& id = turn.send.client_turn_id;
    std::vector<std::string> roles;
    // The words compose, rain, on, rain, wind, door, fire give the roles rain, wind and door: the
    // command word, the two-letter word, the repeat and the fourth role are passed over. Size
    // counts bytes, so a single three-byte character is long enough.
    for (auto& word : words_of(turn.send.text)) {
        if (word != "compose" && word.size() >= 3 &&
            std::find(roles.begin(), roles.end(), word) == roles.end() &&
            roles.size() < static_cast<std::size_t>(kMaxRoles)) {
            roles.push_back(std::move(word));
        }
    }
    // Keeps at least one role. A request of only "compose" searches for that text itself, and an
    // empty one for "sound".
    if (roles.empty()) {
        roles.push_back(turn.send.text.empty() ? "sound" : turn.send.text);
    }
    const std::string summary = "Build " + std::to_string(roles.size()) + " layer" +
                                (roles.size() == 1 ? "" : "s") + " from the request.";
    const json intent = {
        {"intent", "build_composition"},
        {"events", json::array({{{"layers", roles.size()}}})},
        {"requestedLayerCount", roles.size()},
        {"summary", summary},
    };
    json intent_event = turn.ids();
    intent_event["intent"] = intent;
    intent_event["status"] = "completed";
    out.emit("sound.intent", std::move(intent_event));
    // Stopping here leaves the user message as the turn's only stored trace, because no
    // composition exists yet.
    if (!out.pause()) {
        if (!out.connection_ended()) {
            out.emit("cancelled", turn.ids());
        }
        return;
    }

    json clips = json::array();
    json availability_roles = json::array();
    std::string names;
    // Grows by 250 only for clips that are placed. If the second of three roles finds nothing, the
    // clips are clip-1 at 0 ms and clip-3 at 250 ms: numbers follow the role, start times follow
    // the clips.
    double start_ms = 0;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const auto& role = roles[i];
        const std::string layer_id = "layer-" + std::to_string(i + 1);
        // Recorded before the search, so roles that find nothing are still listed in the candidate
        // availability.
        availability_roles.push_back(
            {{"eventId", "event-1"}, {"layerId", layer_id}, {"role", role}});
        const auto sounds = sounds_.search(role, turn.send.database_ids, kCandidatesPerRole);
        if (sounds.empty()) {
            continue;
        }
        json candidates = json::array();
        for (std::size_t rank = 0; rank < sounds.size(); ++rank) {
            json candidate = turn_sound_json(sounds[rank], false);
            // Ranks count from 1 in the order the search returned, so rank 1 is the sound the clip
            // itself uses.
            candidate["rank"] = rank + 1;
            candidates.push_back(std::move(candidate));
        }
        // The first hit is placed at full length, from sourceIn 0 to its duration. Note the units:
        // duration is in seconds, while the start and the fades are in milliseconds.
        const auto& best = sounds.front();
        clips.push_back({
            {"id", "clip-" + std::to_string(i + 1)},
            {"assetId", best.asset_id},
            {"name", best.name},
            {"path", best.path},
            {"role", role},
            {"layerRole", role},
            {"layerId", layer_id},
            {"eventId", "event-1"},
            {"order", i + 1},
            {"startMs", start_ms},
            {"gapBeforeMs", 0},
            {"sourceIn", 0.0},
            {"sourceOut", best.duration},
            {"gainDb", 0.0},
            {"fadeInMs", 10},
            {"fadeOutMs", 50},
            {"bandIntent", "auto"},
            {"candidates", std::move(candidates)},
        });
        names += (names.empty() ? "" : ", ") + role + ": " + best.name;
        start_ms += 250;
    }

    json steps = json::array({
        step("parse_natural_language", "Understand request", summary, "completed", id, 1),
        step("search", "Search the sound library",
             "Searched " + std::to_string(roles.size()) + " sound roles.", "completed", id, 2),
    });
    // With no clip at all, nothing is added to the store as a composition. The two steps done so
    // far are shown, the announced intent is withdrawn, and the turn ends with a plain answer.
    if (clips.empty()) {
        out.emit("timeline", steps[0]);
        out.emit("timeline", steps[1]);
        json clear = turn.ids();
        clear["reason"] = "no_results";
        out.emit("sound.intent.clear", std::move(clear));
        answer(turn,
               turn.text("No sounds in the chosen databases fit this request; add a detail or "
                         "choose other databases.",
                         "所选声音库中没有符合这个请求的声音，请补充描述或选择其他声音库。"),
               std::move(steps), json::object(), out);
        return;
    }
    // The ranking and arranging steps are added only now, so the trace of a turn without results
    // does not claim them.
    steps.push_back(step("rank", "Evaluate sound candidates", "Ranked the candidates of each role.",
                         "completed", id, 3));
    steps.push_back(step("arrange", "Arrange sounds", "Placed the best sound of each role.",
                         "completed", id, 4));
    for (const auto& entry : steps) {
        out.emit("timeline", entry);
    }
    // Built before the record because the record's token usage is computed from this text;
    // answer() computes the same figures for the message.
    const std::string text =
        turn.text("Arranged " + std::to_string(clips.size()) + " layer" +
                      (clips.size() == 1 ? "" : "s") + ": " + names + ".",
                  "已编排 " + std::to_string(clips.size()) + " 个声音层：" + names + "。");
    NewComposition record;
    // Three roles of which two found a sound give a requestedLayerCount of 3 and partial true, so
    // a page can tell a reduced result from a full one.
    record.fields = {
        {"turnId", id},
        {"sourceMessageId", turn.user_message_id},
        {"prompt", turn.send.text},
        {"status", "ready"},
        {"layoutMode", "overlap"},
        {"soundRequest",
         {{"intent", "build_composition"},
          {"requestedLayerCount", roles.size()},
          {"candidateCount", kCandidatesPerRole}}},
        {"candidateAvailability",
         {{"requestedPerRole", kCandidatesPerRole},
          {"totalRoles", roles.size()},
          {"roles", std::move(availability_roles)},
          {"partial", clips.size() < roles.size()}}},
        {"partial", clips.size() < roles.size()},
        {"tokenUsage", token_usage(turn.send.text, text)},
    };
    // Moved only after the text and both partial flags have read clips.size(); a moved-from list
    // would no longer give the right count.
    record.revision_clips.push_back(std::move(clips));
    json event = turn.ids();
    // Stored before the text is streamed. Stopping during the text therefore drops the assistant's
    // message but keeps the composition.
    event["composition"] = chats_.add_composition(turn.chat_id, record);
    event["sourceMessageId"] = turn.user_message_id;
    event["intent"] = intent;
    event["summary"] = summary;
    out.emit("sound.composition", std::move(event));
    answer(turn, text, std::move(steps), json::object(), out);
}

// Asks which sound is meant when a request of one word matches sounds of several names. The turn
// then ends without an assistant message, and run_clarification resumes it when the answer
// arrives.
void TurnEngine::clarification(Turn& turn, TurnOutput& out) {
    const auto& id = turn.send.client_turn_id;
    const auto sounds = sounds_.search(turn.send.text, turn.send.database_ids, 20);
    json options = json::array();
    std::set<std::string> seen;
    for (const auto& sound : sounds) {
        // Sounds that share a name become one option, because the chosen label is later searched
        // as text and equal labels would lead to the same search. Hits named door, door and gate
        // give two options.
        if (options.size() < kMaxOptions && seen.insert(sound.name).second) {
            options.push_back({{"id", "asset-" + std::to_string(sound.asset_id)},
                               {"label", sound.name},
                               {"description", sound.folder}});
        }
    }
    // A question with one choice or none would be pointless, so such a request is answered as a
    // normal search.
    if (options.size() < 2) {
        search_answer(turn, turn.send.text, out);
        return;
    }
    const json clarification = {
        {"id", random_record_id("clr_")},
        {"turnId", id},
        {"chatId", turn.chat_id},
        {"sourceMessageId", turn.user_message_id},
        {"sourceText", turn.send.text},
        {"question", turn.text("Which \"" + turn.send.text + "\" sound do you mean?",
                               "你指的是哪一个“" + turn.send.text + "”声音？")},
        {"reason", "ambiguous_request"},
        {"type", "choice"},
        {"options", std::move(options)},
        {"allowCustom", false},
        {"status", "pending"},
    };
    const json steps = json::array({
        step("parse_natural_language", "Understand request", "The request names several sounds.",
             "completed", id, 1),
        step("clarification", "Confirm a key detail", clarification["question"].get<std::string>(),
             "needs_input", id, 2),
    });
    // The question is written into the user message's metadata, which is where run_clarification
    // looks for it. This comes before the event is sent, so a quick answer already finds it.
    if (auto message = chats_.message(turn.chat_id, turn.user_message_id)) {
        json metadata = parsed_metadata(*message);
        metadata["turnTrace"] = {
            {"turnId", id}, {"steps", steps}, {"pendingClarification", clarification}};
        chats_.replace_message_metadata(turn.user_message_id, metadata.dump());
    }
    for (const auto& entry : steps) {
        out.emit("timeline", entry);
    }
    json event = turn.ids();
    event["clarification"] = clarification;
    event["sourceMessageId"] = turn.user_message_id;
    out.emit("clarification.required", std::move(event));
}

// Prepares a plan and stores it as staged without running any step. Running it takes a separate
// frame, handled by run_plan_action, that carries the plan's fingerprint and confirmation token.
void TurnEngine::staged_plan(Turn& turn, TurnOutput& out) {
    const auto& id = turn.send.client_turn_id;
    auto words = words_of(turn.send.text);
    // Needs at least one word; run_send calls this method only when the first word is "plan".
    words.erase(words.begin()); // "plan"
    std::string subject;
    for (const auto& word : words) {
        subject += (subject.empty() ? "" : " ") + word;
    }
    // A request of only "plan" leaves no subject, and the later search needs some text.
    if (subject.empty()) {
        subject = "sounds";
    }
    const double now = now_seconds();
    json steps = json::array({
        {{"id", "step-1"},
         {"title", "Search the library for \"" + subject + "\""},
         {"status", "pending"}},
        {{"id", "step-2"}, {"title", "Collect the best matches"}, {"status", "pending"}},
        {{"id", "step-3"}, {"title", "Write a summary"}, {"status", "pending"}},
    });
    // The subject is stored with the workflow because the run starts from the stored plan and no
    // longer has the request.
    json workflow = {
        {"workflowId", random_record_id("wf_")},
        {"chatId", turn.chat_id},
        {"status", "staged"},
        {"steps", steps},
        {"turnId", id},
        {"subject", subject},
        {"createdAt", now},
        {"updatedAt", now},
        {"confirmationToken", generate_token()},
        {"confirmationExpiresAt", now + kConfirmationSeconds},
        {"canExecute", true},
    };
    // Covers the random workflow id as well as the steps, so plans with equal steps still get
    // different fingerprints. It is taken while the steps are pending and is not updated as they
    // run.
    workflow["planFingerprint"] =
        "fp_" + hex_hash(workflow["workflowId"].get<std::string>() + steps.dump());
    {
        // Keeps this write from falling between the read and the write of a decision in
        // run_plan_action. The lock ends before any event is sent.
        std::lock_guard lock(workflow_mutex_);
        chats_.put_workflow(turn.chat_id, workflow);
    }
    json event = turn.ids();
    event["workflow"] = workflow;
    out.emit("plan", std::move(event));
    const json trace = json::array({
        step("parse_natural_language", "Understand request", "Prepared a plan of 3 steps.",
             "completed", id, 1),
    });
    // The plan is already stored, so stopping during this text leaves it staged and open to a
    // decision.
    answer(
        turn,
        turn.text("I prepared a plan of 3 steps for \"" + subject + "\". It runs once confirmed.",
                  "已为“" + subject + "”准备了 3 个步骤的计划，确认后执行。"),
        trace, json::object(), out);
}

// Handles a new user message in a fixed order: refuse what cannot be served, create the chat if
// needed, store the message, then hand over to one answering method. A refusal emits a single
// error and leaves the store unchanged.
void TurnEngine::run_send(const SendFrame& send, TurnOutput& out) {
    json refusal_ids = {{"turnId", send.client_turn_id}};
    // A refusal names a chat only if the frame did, since none has been created at this point.
    if (send.chat_id) {
        refusal_ids["chatId"] = *send.chat_id;
    }
    const auto refuse = [&](std::string_view code, std::string_view message) {
        json payload = refusal_ids;
        payload.update(error_payload(code, message));
        out.emit("error", std::move(payload));
    };
    if (send.chat_id && !chats_.has_chat(*send.chat_id)) {
        refuse("CHAT_NOT_FOUND", "Chat not found.");
        return;
    }
    // All attachments must pass, although length_answer reads just the first, because their paths
    // are stored with the message. One bad file refuses the whole turn.
    for (const auto& attachment : send.attachments) {
        if (!attachment.path) {
            refuse("ATTACHMENT_PATH_REQUIRED",
                   "The attached file " + attachment.name + " has no path the sidecar can read.");
            return;
        }
        const auto guard = folders_->everything();
        const auto checked = guard->check(*attachment.path);
        // Judged again by the file opened: a link swapped in after the check leads nowhere.
        auto opened = checked.verdict == PathGuard::Verdict::Allowed
                          ? open_allowed_file(*guard, checked.file)
                          : std::string();
        // Set when there is no opened file. Only the outside-folders reason is refused right away;
        // other open failures are passed on to the audio check below.
        const auto* reason = std::get_if<std::string>(&opened);
        if (checked.verdict == PathGuard::Verdict::Outside ||
            (reason != nullptr && *reason == kOpenedOutsideFolders)) {
            refuse("ATTACHMENT_OUTSIDE_LIBRARY",
                   "The attached file is outside the sound library folders.");
            return;
        }
        if (checked.verdict == PathGuard::Verdict::Missing) {
            refuse("ATTACHMENT_NOT_FOUND", "The attached file does not exist.");
            return;
        }
        // Opened as audio just to learn whether it can be read; a text in the result means that it
        // cannot, and an opened file is closed again.
        if (std::holds_alternative<std::string>(SoundFile::open_opened(std::move(opened)))) {
            refuse("ATTACHMENT_UNREADABLE", "The attached file is not a readable audio file.");
            return;
        }
    }

    Turn turn{send};
    turn.chinese = send.locale == "zh-CN";
    // The title falls back from the text to the skill id, then to the first attachment's name, so
    // a message without text still gives its chat a name.
    const std::string title = !send.text.empty()         ? send.text
                              : !send.skill_id.empty()   ? send.skill_id
                              : send.attachments.empty() ? std::string("New chat")
                                                         : send.attachments.front().name;
    // The title is cut to 80 bytes at a character boundary: a long text of three-byte characters
    // keeps 26 of them, or 78 bytes.
    turn.chat_id = send.chat_id ? *send.chat_id : chats_.create_chat(utf8_prefix(title, 80));
    // Sent before the turn's other events, because the page learns the id of a newly created chat
    // from it.
    out.emit("session", turn.ids());

    // The locale and database ids are more than a record: run_clarification reads them back to
    // continue the turn in the same language and databases. Without a choice of databases a null
    // is stored, not an empty list.
    json metadata = {{"turnId", send.client_turn_id},
                     {"mode", send.mode},
                     {"locale", send.locale},
                     {"databaseIds", send.database_ids ? json(*send.database_ids) : json(nullptr)}};
    if (send.skill) {
        metadata["skillInvocation"] = {{"skillId", send.skill_id}, {"skill", *send.skill}};
    }
    if (!send.attachments.empty()) {
        json list = json::array();
        for (const auto& attachment : send.attachments) {
            // The path can be dereferenced because the loop above refused attachments without one.
            list.push_back({{"name", attachment.name}, {"path", *attachment.path}});
        }
        metadata["audioAttachments"] = std::move(list);
    }
    turn.user_message_id = chats_.append_message(turn.chat_id, "user", send.text, metadata.dump());
    if (auto message = chats_.message(turn.chat_id, turn.user_message_id)) {
        json payload = std::move(*message);
        payload["turnId"] = send.client_turn_id;
        out.emit("message", std::move(payload));
    }
    out.emit("status", {{"state", "thinking"}, {"turnId", send.client_turn_id}});

    // The order of the branches decides overlaps. An attachment wins over everything else, so
    // "compose" with a file compares lengths; composition mode wins over the word "plan"; and a
    // lone "compose" or "plan" never reaches the one-word question.
    const auto words = words_of(send.text);
    if (!send.attachments.empty()) {
        length_answer(turn, out);
    } else if (send.mode == "sound_composition" || send.skill_id == "sound_composition" ||
               (!words.empty() && words.front() == "compose")) {
        composition(turn, out);
    } else if (!words.empty() && words.front() == "plan") {
        staged_plan(turn, out);
    } else if (words.size() == 1) {
        clarification(turn, out);
    } else {
        search_answer(turn, send.text, out);
    }
}

// Plays back given frames instead of working out an answer. It creates a chat if the frame names
// none, but stores no messages itself.
void TurnEngine::run_scripted(const SendFrame& send, const json& frames, TurnOutput& out) {
    std::int64_t chat_id = send.chat_id.value_or(0);
    if (!send.chat_id) {
        chat_id = chats_.create_chat(utf8_prefix(send.text.empty() ? "New chat" : send.text, 80));
    }
    // The turn id goes in as text and the chat id as a number, so the placeholders take on the
    // types that real events use.
    const std::map<std::string, json> values = {{"$turnId", send.client_turn_id},
                                                {"$chatId", chat_id}};
    for (const auto& frame : frames) {
        // Asked before each frame, the first included. A stop ends the playback without an event
        // of its own.
        if (!out.pause()) {
            return;
        }
        const json event = substituted(frame, values);
        // A frame without an event name or payload is emitted with an empty name or an empty
        // object.
        out.emit(event.value("event", std::string()), event.value("payload", json::object()));
    }
}

// Applies the user's decision to a staged plan. The checks go from the chat to the plan, its state
// and its fingerprint, and the first that fails sends its error and changes nothing.
void TurnEngine::run_plan_action(const PlanActionFrame& action, TurnOutput& out) {
    json workflow;
    {
        // Held from the read to the write. Of two decisions arriving together, the second
        // therefore finds the plan no longer staged and is refused, so a plan cannot start twice.
        std::lock_guard lock(workflow_mutex_);
        const auto refuse = [&](std::string_view code, std::string_view message) {
            json payload = error_payload(code, message);
            payload["chatId"] = action.chat_id;
            out.emit("error", std::move(payload));
        };
        if (!chats_.has_chat(action.chat_id)) {
            refuse("CHAT_NOT_FOUND", "Chat not found.");
            return;
        }
        auto stored = chats_.workflow(action.chat_id);
        // An id that differs from the stored one means the decision was made on a plan that is no
        // longer the chat's current one.
        if (!stored || stored->value("workflowId", std::string()) != action.workflow_id) {
            refuse("WORKFLOW_NOT_FOUND", "This plan is no longer available.");
            return;
        }
        workflow = std::move(*stored);
        if (workflow.value("status", std::string()) != "staged") {
            refuse("WORKFLOW_NOT_STAGED", "This plan is not waiting for a decision any more.");
            return;
        }
        if (workflow.value("planFingerprint", std::string()) != action.plan_fingerprint) {
            refuse("WORKFLOW_STALE", "The plan has changed since it was shown.");
            return;
        }
        // Only running the plan needs the confirmation; it can be cancelled without a token and
        // after the time has run out.
        if (action.execute) {
            if (!workflow.value("canExecute", false) ||
                !same_secret(workflow.value("confirmationToken", std::string()),
                             action.confirmation_token)) {
                refuse("WORKFLOW_TOKEN_INVALID", "The plan's confirmation is not valid.");
                return;
            }
            // A plan without an expiry time reads as 0 and so counts as expired.
            if (workflow.value("confirmationExpiresAt", 0.0) < now_seconds()) {
                refuse("WORKFLOW_TOKEN_EXPIRED", "The plan's confirmation has expired.");
                return;
            }
        }
        // The confirmation is good for one decision only.
        workflow["confirmationToken"] = "";
        // Cleared together with the token and stored in the same write as the new status, so no
        // later read sees a decided plan that can still be executed.
        workflow["canExecute"] = false;
        workflow["status"] = action.execute ? "running" : "cancelled";
        workflow["updatedAt"] = now_seconds();
        chats_.put_workflow(action.chat_id, workflow);
    }
    json event = {{"workflow", workflow},
                  {"chatId", action.chat_id},
                  {"turnId", workflow.value("turnId", std::string())}};
    if (!action.execute) {
        out.emit("workflow.cancelled", std::move(event));
        return;
    }
    out.emit("workflow.start", std::move(event));
    // Called after the lock's block has ended, because run_plan takes the same mutex for each of
    // its saves.
    run_plan(std::move(workflow), out);
}

// Marks the plan failed, stores it and tells the page. Storing and telling are tried separately,
// so a failure of one does not prevent the other and neither escapes to the caller.
void TurnEngine::fail_plan(json& workflow, std::string_view reason, TurnOutput& out) {
    const auto chat_id = workflow["chatId"].get<std::int64_t>();
    workflow["status"] = "failed";
    workflow["report"] = "The plan could not finish: " + std::string(reason);
    workflow["updatedAt"] = now_seconds();
    try {
        // By now the lock of a save that threw has been released as its scope unwound, so it can
        // be taken again here.
        std::lock_guard lock(workflow_mutex_);
        chats_.put_workflow(chat_id, workflow);
    } catch (const std::exception&) {
        // Nothing more can be stored; the page still hears of the failure below.
    }
    json payload = error_payload("WORKFLOW_FAILED", workflow["report"].get<std::string>());
    payload["chatId"] = chat_id;
    payload["turnId"] = workflow.value("turnId", std::string());
    payload["workflow"] = workflow;
    try {
        out.emit("error", std::move(payload));
    } catch (const std::exception&) {
        // The connection is gone; the stored workflow tells the page what happened.
    }
}

// Owns the workflow and lends it to run_plan_steps by reference. If a step throws, fail_plan gets
// the workflow as it stood at that moment, with the finished steps still marked completed.
void TurnEngine::run_plan(json workflow, TurnOutput& out) {
    // Whatever throws while the plan runs ends it as failed, never left "running" for good.
    try {
        run_plan_steps(workflow, out);
    } catch (const std::exception& failure) {
        // The message belongs to the caught exception, which lives until this handler ends;
        // fail_plan copies it into the report.
        fail_plan(workflow, failure.what(), out);
    }
}

// Takes the steps in order and stores the workflow at each change before reporting it, so the
// store is never behind what the page was told.
void TurnEngine::run_plan_steps(json& workflow, TurnOutput& out) {
    const auto chat_id = workflow["chatId"].get<std::int64_t>();
    const auto turn_id = workflow.value("turnId", std::string());
    // Writes the whole workflow, including changes made to its steps since the last save. The lock
    // covers only this write, so other chats' plans are not held up while a step runs.
    const auto save = [&](std::string_view status) {
        workflow["status"] = status;
        workflow["updatedAt"] = now_seconds();
        std::lock_guard lock(workflow_mutex_);
        chats_.put_workflow(chat_id, workflow);
    };
    // Copies the workflow as it is when called, so it has to be called after the save whose state
    // it should show.
    const auto event = [&] {
        return json{{"workflow", workflow}, {"chatId", chat_id}, {"turnId", turn_id}};
    };
    // A lost connection and a user's stop are stored differently: the first as "interrupted" with
    // a reason and no event, the second as "cancelled" with an event. In both cases the steps not
    // yet reached stay "pending".
    const auto stopped = [&] {
        if (out.connection_ended()) {
            workflow["interruptionReason"] = "The connection closed before the plan finished.";
            save("interrupted");
        } else {
            save("cancelled");
            out.emit("workflow.cancelled", event());
        }
    };
    const auto subject = workflow.value("subject", std::string("sounds"));
    std::vector<std::string> results;
    // The entry is a reference into the workflow, so setting its status here is what save and
    // event pick up. A plan of three steps that runs through sends six progress events, one at the
    // start and one at the end of each step.
    for (auto& entry : workflow["steps"]) {
        entry["status"] = "running";
        save("running");
        out.emit("workflow.progress", event());
        if (!out.plan_step()) {
            entry["status"] = "cancelled";
            stopped();
            return;
        }
        // The search is the only step with work of its own. Its names are kept for the summary
        // written after the loop; the other steps only change status.
        if (entry.value("id", std::string()) == "step-1") {
            for (const auto& sound : sounds_.search(subject, std::nullopt, kSearchLimit)) {
                results.push_back(sound.name);
            }
            entry["detail"] = "Found " + std::to_string(results.size()) + " sounds.";
        }
        entry["status"] = "completed";
        save("running");
        out.emit("workflow.progress", event());
    }
    std::string names;
    for (const auto& name : results) {
        names += (names.empty() ? "" : ", ") + name;
    }
    const std::string text = results.empty()
                                 ? "The plan finished: no sounds match \"" + subject + "\"."
                                 : "The plan finished: " + std::to_string(results.size()) +
                                       " sounds for \"" + subject + "\": " + names + ".";
    // The message is appended before the plan is marked completed, so a failure here ends the plan
    // as failed and not as completed without its summary.
    const auto id = chats_.append_message(
        chat_id, "assistant", text,
        json{{"turnId", turn_id}, {"workflowId", workflow.value("workflowId", std::string())}}
            .dump());
    save("completed");
    json done = event();
    done["message"] = chats_.message(chat_id, id).value_or(json(nullptr));
    out.emit("workflow.done", std::move(done));
}

// Takes the user's answer to a stored question, marks the question as settled and, unless it was
// dismissed, finishes the original turn with the chosen sound.
void TurnEngine::run_clarification(const ClarificationFrame& answer_frame, TurnOutput& out) {
    const auto refuse = [&](std::string_view code, std::string_view message) {
        json payload = error_payload(code, message);
        payload["chatId"] = answer_frame.chat_id;
        payload["turnId"] = answer_frame.turn_id;
        out.emit("error", std::move(payload));
    };
    const auto history = chats_.messages(answer_frame.chat_id);
    if (!history) {
        refuse("CHAT_NOT_FOUND", "Chat not found.");
        return;
    }
    // The user message that holds the question: the one named, else any that holds it.
    std::optional<json> holder;
    // Filled together with the holder from the same message, because the metadata is changed and
    // written back as a whole further down.
    json metadata;
    json clarification;
    for (const auto& message : (*history)["messages"]) {
        // Questions are kept on user messages only, so the assistant's are passed over. A source
        // message id in the frame narrows the search to that one message.
        if (message.value("role", std::string()) != "user" ||
            (answer_frame.source_message_id &&
             message.value("id", std::int64_t{0}) != *answer_frame.source_message_id)) {
            continue;
        }
        json candidate_metadata = parsed_metadata(message);
        const auto trace = candidate_metadata.find("turnTrace");
        if (trace == candidate_metadata.end() || !trace->is_object()) {
            continue;
        }
        const auto pending = trace->find("pendingClarification");
        if (pending != trace->end() && pending->is_object() &&
            pending->value("id", std::string()) == answer_frame.clarification_id) {
            holder = message;
            metadata = std::move(candidate_metadata);
            clarification = *pending;
        }
    }
    // The turn id must match as well as the question's id, so an answer cannot be applied under a
    // different turn.
    if (!holder || clarification.value("turnId", std::string()) != answer_frame.turn_id) {
        refuse("CLARIFICATION_NOT_FOUND", "This question is no longer open.");
        return;
    }
    json resolved = {{"turnId", answer_frame.turn_id}, {"chatId", answer_frame.chat_id}};
    // A repeated answer is reported as already answered and not as an error, and it starts no
    // second search. A dismissed question takes this path too.
    if (clarification.value("status", std::string()) != "pending") {
        resolved["clarification"] = {{"id", answer_frame.clarification_id},
                                     {"status", "already_answered"}};
        out.emit("clarification.resolved", std::move(resolved));
        return;
    }
    std::string label;
    if (!answer_frame.cancel) {
        // The frame brings only an option id; the label comes from the stored question, so only a
        // sound that was offered can be searched. An empty label means that no option matched.
        for (const auto& option : clarification["options"]) {
            if (option.value("id", std::string()) == answer_frame.option_id) {
                label = option.value("label", std::string());
            }
        }
        if (label.empty()) {
            refuse("CLARIFICATION_OPTION_UNKNOWN", "That choice is not one of the options.");
            return;
        }
    }
    clarification["status"] = answer_frame.cancel ? "cancelled" : "answered";
    if (!answer_frame.cancel) {
        clarification["answer"] = {{"optionId", answer_frame.option_id}, {"label", label}};
    }
    // The updated question replaces the old one and the rest of the metadata is kept. It is
    // written before the search runs, so the same answer sent again later finds the question
    // settled.
    metadata["turnTrace"]["pendingClarification"] = clarification;
    chats_.replace_message_metadata((*holder)["id"].get<std::int64_t>(), metadata.dump());

    const bool chinese = metadata.value("locale", std::string()) == "zh-CN";
    // A dismissal sends two events: one closes the question, the other ends the turn that was
    // waiting for it.
    if (answer_frame.cancel) {
        resolved["clarification"] = {{"id", answer_frame.clarification_id},
                                     {"status", "cancelled"},
                                     {"detail", "The question was dismissed."}};
        out.emit("clarification.resolved", std::move(resolved));
        out.emit("cancelled", {{"turnId", answer_frame.turn_id}, {"chatId", answer_frame.chat_id}});
        return;
    }
    resolved["clarification"] = {{"id", answer_frame.clarification_id},
                                 {"status", "answered"},
                                 {"detail", "Choice received: " + label + "."}};
    out.emit("clarification.resolved", std::move(resolved));

    // The turn goes on with the chosen sound as the request.
    SendFrame resumed;
    resumed.chat_id = answer_frame.chat_id;
    // The original request stays the frame's text, from which answer() counts the input tokens;
    // the chosen label is handed over separately as the query.
    resumed.text = (*holder).value("message", std::string());
    resumed.locale = chinese ? "zh-CN" : "en-US";
    resumed.client_turn_id = answer_frame.turn_id;
    // A stored null means that the request chose no databases, and the field is then left unset as
    // it was in the first frame.
    if (const auto ids = metadata.find("databaseIds"); ids != metadata.end() && ids->is_array()) {
        resumed.database_ids = ids->get<std::vector<std::int64_t>>();
    }
    Turn turn{resumed};
    turn.chat_id = answer_frame.chat_id;
    // The resumed turn keeps the first message as its user message, so no second one is stored.
    turn.user_message_id = (*holder)["id"].get<std::int64_t>();
    turn.chinese = chinese;
    out.emit("status", {{"state", "thinking"}, {"turnId", answer_frame.turn_id}});
    // Goes straight to the search and not through run_send, which would create another user
    // message and could answer a label of one word with a new question.
    search_answer(turn, label, out);
}

} // namespace quillarby::sidecar
