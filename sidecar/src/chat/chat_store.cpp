/*
 * Reads and writes chats, messages, workflows and compositions in SQLite, each store method
 * running its work as one callback through the shared Store. Workflows, composition fields and
 * clip lists are kept as JSON text and parsed on the way out, with a fallback for damaged text.
 * Appending a message or adding a composition also moves the chat's updated_at, in the same
 * transaction, and that column decides the order of the session list. Compositions are put
 * together in one helper, so reading one and adding one answer the same shape.
 */
#include "chat/chat_store.h"

#include "app/wall_clock.h"
#include "http/json_body.h"
#include "security/token.h"

#include <chrono>
#include <stdexcept>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// A stored JSON document; a damaged one reads as `fallback` rather than failing the answer.
json stored_json(const std::string& text, json fallback) {
    // read_json answers either a value or an error; get_if gives null for the error, which leads
    // to the fallback.
    auto parsed = read_json(text);
    if (auto* value = std::get_if<json>(&parsed)) {
        return std::move(*value);
    }
    return fallback;
}

// Lets the list readers tell a missing chat (no answer) from an existing chat with nothing in it
// (an empty list).
bool chat_exists(Database& db, std::int64_t chat_id) {
    auto select = db.prepare("SELECT 1 FROM chats WHERE id = ?1");
    select.bind(1, chat_id);
    return select.step();
}

// Writes the same fixed-width UTC format as the column's default, so that sorting the text in
// sessions() sorts by time. A missing chat matches no row and nothing changes.
void touch_chat(Database& db, std::int64_t chat_id) {
    auto update = db.prepare(
        "UPDATE chats SET updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1");
    update.bind(1, chat_id);
    update.run();
}

// Starts from the stored fields and lays the column values over them, so a stale "id" or
// "createdAt" inside the fields loses to the row. The revisions are read in ascending order: each
// one adds its id to the list, but only the head supplies the clips and the revision number.
json composition_json(Database& db, const std::string& id, std::int64_t chat_id,
                      const std::string& head_revision_id, const std::string& fields_json,
                      double created_at, double updated_at) {
    json composition = stored_json(fields_json, json::object());
    if (!composition.is_object()) {
        composition = json::object();
    }
    json revisions = json::array();
    json clips = json::array();
    std::int64_t head_revision = 0;
    auto select = db.prepare("SELECT id, revision, clips_json, timeline_lead_ms"
                             " FROM chat_composition_revisions"
                             " WHERE composition_id = ?1 ORDER BY revision, seq");
    select.bind(1, id);
    while (select.step()) {
        const auto revision_id = select.column_text(0);
        revisions.push_back({{"id", revision_id}});
        // The head is found by its text id. If no revision matches, the clips stay an empty list
        // and the revision stays 0.
        if (revision_id == head_revision_id) {
            head_revision = select.column_int64(1);
            clips = stored_json(select.column_text(2), json::array());
            // A lead stored on the head revision replaces the one in the fields: with 200 in the
            // fields and 120 on the head, the answer has 120. NULL leaves the 200 in place.
            if (!select.is_null(3)) {
                composition["timelineVisualLeadMs"] = select.column_double(3);
            }
        }
    }
    composition["id"] = id;
    composition["chatId"] = chat_id;
    composition["clips"] = std::move(clips);
    composition["headRevisionId"] = head_revision_id;
    composition["revision"] = head_revision;
    composition["revisions"] = std::move(revisions);
    composition["createdAt"] = created_at;
    composition["updatedAt"] = updated_at;
    return composition;
}

} // namespace

// Keeps the first 16 characters of a generated token, so "cmp_" gives an id of 20 characters.
std::string random_record_id(std::string_view prefix) {
    return std::string(prefix) + generate_token().substr(0, 16);
}

json ChatStore::sessions() {
    return store_.with([](Database& db) {
        json sessions = json::array();
        // The count is a subquery per chat, so a chat without messages is still listed, with 0.
        // The id breaks ties between chats changed in the same millisecond.
        auto select =
            db.prepare("SELECT c.id, c.title, c.updated_at, c.last_opened_at, c.created_at,"
                       " (SELECT count(*) FROM chat_messages m WHERE m.chat_id = c.id)"
                       " FROM chats c ORDER BY c.updated_at DESC, c.id DESC");
        while (select.step()) {
            sessions.push_back({
                {"id", select.column_int64(0)},
                {"title", select.is_null(1) ? std::string() : select.column_text(1)},
                {"message_count", select.column_int64(5)},
                {"updated_at", select.column_text(2)},
                {"last_opened_at", select.column_text(3)},
                {"created_at", select.column_text(4)},
            });
        }
        return json{{"sessions", std::move(sessions)}};
    });
}

// Checks the chat first, then gathers its messages and workflow in the same callback. Message
// metadata is passed on as the stored text, without parsing.
std::optional<json> ChatStore::messages(std::int64_t chat_id) {
    return store_.with([chat_id](Database& db) -> std::optional<json> {
        if (!chat_exists(db, chat_id)) {
            return std::nullopt;
        }
        json messages = json::array();
        auto select = db.prepare("SELECT id, role, message, metadata_json, created_at"
                                 " FROM chat_messages WHERE chat_id = ?1 ORDER BY id");
        select.bind(1, chat_id);
        while (select.step()) {
            messages.push_back({
                {"id", select.column_int64(0)},
                {"chat_id", chat_id},
                {"role", select.column_text(1)},
                {"message", select.column_text(2)},
                {"metadata_json", select.column_text(3)},
                {"created_at", select.column_text(4)},
            });
        }
        // Stays null both when the chat has no workflow and when its stored text is damaged.
        json workflow = nullptr;
        auto select_workflow =
            db.prepare("SELECT workflow_json FROM chat_workflows WHERE chat_id = ?1");
        select_workflow.bind(1, chat_id);
        if (select_workflow.step()) {
            workflow = stored_json(select_workflow.column_text(0), nullptr);
        }
        return json{{"messages", std::move(messages)},
                    {"workflow", std::move(workflow)},
                    {"context", {{"chatId", chat_id}}},
                    {"videoSoundJob", nullptr}};
    });
}

// Ordered by seq, the insertion counter, because the text ids are random and say nothing about
// age. Each row runs a further query for its revisions while this select is still open.
std::optional<json> ChatStore::compositions(std::int64_t chat_id) {
    return store_.with([chat_id](Database& db) -> std::optional<json> {
        if (!chat_exists(db, chat_id)) {
            return std::nullopt;
        }
        json compositions = json::array();
        auto select = db.prepare("SELECT id, head_revision_id, fields_json, created_at, updated_at"
                                 " FROM chat_compositions WHERE chat_id = ?1 ORDER BY seq");
        select.bind(1, chat_id);
        while (select.step()) {
            compositions.push_back(composition_json(
                db, select.column_text(0), chat_id, select.column_text(1), select.column_text(2),
                select.column_double(3), select.column_double(4)));
        }
        return json{{"compositions", std::move(compositions)}};
    });
}

// Looks up by the text id alone, which is unique across chats, and takes the chat id from the row.
std::optional<json> ChatStore::composition(const std::string& id) {
    return store_.with([&](Database& db) -> std::optional<json> {
        auto select = db.prepare("SELECT chat_id, head_revision_id, fields_json, created_at,"
                                 " updated_at FROM chat_compositions WHERE id = ?1");
        select.bind(1, id);
        if (!select.step()) {
            return std::nullopt;
        }
        return composition_json(db, id, select.column_int64(0), select.column_text(1),
                                select.column_text(2), select.column_double(3),
                                select.column_double(4));
    });
}

// An absent title is stored as NULL and an empty one as an empty string, though sessions() shows
// both as empty. The timestamps come from the column defaults.
std::int64_t ChatStore::create_chat(std::optional<std::string_view> title) {
    return store_.with([&](Database& db) {
        auto insert = db.prepare("INSERT INTO chats (title) VALUES (?1)");
        if (title) {
            insert.bind(1, *title);
        } else {
            insert.bind(1, nullptr);
        }
        insert.run();
        return db.last_insert_rowid();
    });
}

// The insert and the chat's new updated_at are committed together, so the session order can't miss
// a stored message. The table's CHECK refuses a role other than "user" or "assistant".
std::int64_t ChatStore::append_message(std::int64_t chat_id, std::string_view role,
                                       std::string_view message, std::string_view metadata_json) {
    return store_.with([&](Database& db) {
        Transaction transaction(db);
        auto insert = db.prepare("INSERT INTO chat_messages (chat_id, role, message, "
                                 "metadata_json) VALUES (?1, ?2, ?3, ?4)");
        insert.bind(1, chat_id).bind(2, role).bind(3, message).bind(4, metadata_json);
        insert.run();
        // Taken right after the insert, since a later insert on this connection would change the
        // value.
        const auto id = db.last_insert_rowid();
        touch_chat(db, chat_id);
        transaction.commit();
        return id;
    });
}

// Both ids must match, so a message id that belongs to another chat answers nothing.
std::optional<json> ChatStore::message(std::int64_t chat_id, std::int64_t message_id) {
    return store_.with([&](Database& db) -> std::optional<json> {
        auto select = db.prepare("SELECT id, role, message, metadata_json, created_at"
                                 " FROM chat_messages WHERE chat_id = ?1 AND id = ?2");
        select.bind(1, chat_id).bind(2, message_id);
        if (!select.step()) {
            return std::nullopt;
        }
        return json{
            {"id", select.column_int64(0)},           {"chat_id", chat_id},
            {"role", select.column_text(1)},          {"message", select.column_text(2)},
            {"metadata_json", select.column_text(3)}, {"created_at", select.column_text(4)},
        };
    });
}

// Leaves the chat's updated_at alone, so the chat keeps its place in the session list. An unknown
// id matches no row and raises no error here.
void ChatStore::replace_message_metadata(std::int64_t message_id, std::string_view metadata_json) {
    store_.with([&](Database& db) {
        auto update = db.prepare("UPDATE chat_messages SET metadata_json = ?2 WHERE id = ?1");
        update.bind(1, message_id).bind(2, metadata_json);
        update.run();
    });
}

// Answers nothing in three cases: no row, damaged text, or JSON that is not an object. Callers can
// therefore rely on getting an object.
std::optional<json> ChatStore::workflow(std::int64_t chat_id) {
    return store_.with([&](Database& db) -> std::optional<json> {
        auto select = db.prepare("SELECT workflow_json FROM chat_workflows WHERE chat_id = ?1");
        select.bind(1, chat_id);
        if (!select.step()) {
            return std::nullopt;
        }
        json workflow = stored_json(select.column_text(0), nullptr);
        if (!workflow.is_object()) {
            return std::nullopt;
        }
        return workflow;
    });
}

bool ChatStore::has_chat(std::int64_t chat_id) {
    return store_.with([&](Database& db) { return chat_exists(db, chat_id); });
}

// chat_id is the table's primary key, so a second write for the same chat replaces the first
// through the conflict clause. The chat's updated_at does not move.
void ChatStore::put_workflow(std::int64_t chat_id, const json& workflow) {
    store_.with([&](Database& db) {
        auto upsert = db.prepare(
            "INSERT INTO chat_workflows (chat_id, workflow_json) VALUES (?1, ?2)"
            " ON CONFLICT (chat_id) DO UPDATE SET workflow_json = excluded.workflow_json");
        upsert.bind(1, chat_id).bind(2, workflow.dump());
        upsert.run();
    });
}

// The status lives inside the JSON text, so every stored workflow is read and parsed; damaged ones
// and those with another status are left as they are.
std::size_t ChatStore::interrupt_running_workflows(std::string_view reason) {
    return store_.with([&](Database& db) {
        // Matches are collected before anything is written, so no row changes under a select that
        // is still stepping through the table.
        std::vector<std::pair<std::int64_t, json>> running;
        auto select = db.prepare("SELECT chat_id, workflow_json FROM chat_workflows");
        while (select.step()) {
            json workflow = stored_json(select.column_text(1), nullptr);
            if (workflow.is_object() && workflow.value("status", std::string()) == "running") {
                running.emplace_back(select.column_int64(0), std::move(workflow));
            }
        }
        for (auto& [chat_id, workflow] : running) {
            if (workflow.contains("steps") && workflow["steps"].is_array()) {
                for (auto& step : workflow["steps"]) {
                    // Only steps that were running are cancelled: with steps "done", "running" and
                    // "pending", just the second changes.
                    if (step.is_object() && step.value("status", std::string()) == "running") {
                        step["status"] = "cancelled";
                    }
                }
            }
            workflow["status"] = "interrupted";
            workflow["interruptionReason"] = reason;
            workflow["updatedAt"] = now_seconds();
            auto update =
                db.prepare("UPDATE chat_workflows SET workflow_json = ?2 WHERE chat_id = ?1");
            update.bind(1, chat_id).bind(2, workflow.dump());
            update.run();
        }
        return running.size();
    });
}

// Stores the composition row and its revisions in one transaction, after the input has been
// checked and all ids and times are settled. A caller's own id must not be in use yet, as the
// column is unique.
json ChatStore::add_composition(std::int64_t chat_id, const NewComposition& composition) {
    // head_index counts from 0, so with two revisions 0 and 1 pass and 2 throws. This guards the
    // later lookups in revision_ids.
    if (composition.revision_clips.empty() ||
        composition.head_index >= composition.revision_clips.size()) {
        throw std::invalid_argument("a composition needs its revisions and a head among them");
    }
    const std::string id = composition.id.empty() ? random_record_id("cmp_") : composition.id;
    // The revision ids are made up front because the composition row is inserted first and already
    // names its head revision.
    std::vector<std::string> revision_ids;
    for (std::size_t i = 0; i < composition.revision_clips.size(); ++i) {
        revision_ids.push_back(random_record_id("rev_"));
    }
    const double now = now_seconds();
    // Takes a numeric time from the fields, or the shared `now` when it is missing or not a
    // number. With neither key given, created_at and updated_at are therefore equal.
    const auto time_field = [&](const char* key) {
        const auto found = composition.fields.find(key);
        return found != composition.fields.end() && found->is_number() ? found->get<double>() : now;
    };
    const double created_at = time_field("createdAt");
    const double updated_at = time_field("updatedAt");
    return store_.with([&](Database& db) {
        Transaction transaction(db);
        auto insert = db.prepare(
            "INSERT INTO chat_compositions (id, chat_id, head_revision_id, fields_json, created_at,"
            " updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insert.bind(1, id)
            .bind(2, chat_id)
            .bind(3, revision_ids[composition.head_index])
            .bind(4, composition.fields.dump())
            .bind(5, created_at)
            .bind(6, updated_at);
        insert.run();
        // The revisions refer to the composition by foreign key, so its row has to be there before
        // them.
        auto insert_revision = db.prepare(
            "INSERT INTO chat_composition_revisions (id, composition_id, revision, clips_json,"
            " created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
        for (std::size_t i = 0; i < revision_ids.size(); ++i) {
            // The statement is reused for each revision, and SQLite refuses new bindings on one
            // that has been stepped but not reset.
            insert_revision.reset();
            insert_revision.bind(1, revision_ids[i])
                .bind(2, id)
                .bind(3, static_cast<std::int64_t>(i + 1))
                .bind(4, composition.revision_clips[i].dump())
                .bind(5, created_at);
            insert_revision.run();
        }
        touch_chat(db, chat_id);
        // Reads the new revisions back inside the open transaction. If building the answer throws,
        // the commit below is never reached.
        auto answer = composition_json(db, id, chat_id, revision_ids[composition.head_index],
                                       composition.fields.dump(), created_at, updated_at);
        transaction.commit();
        return answer;
    });
}

} // namespace quillarby::sidecar
