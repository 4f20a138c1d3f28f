/*
 * Keeps a composition's history as numbered revision rows plus a pointer to the current one, the
 * head. An edit adds a row after the head and moves the head to it, while undo and redo just move
 * the head between existing rows. Both paths hold one shared mutex, change the database in a
 * transaction, and then read the composition again for the answer. An edit names the head it was
 * based on and is refused if the head has moved since; undo and redo act on whatever head is
 * current.
 */
#include "compositions/composition_revisions.h"

#include "app/wall_clock.h"
#include "compositions/composition_clips.h"
#include "http/response.h"

#include <chrono>
#include <optional>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

[[noreturn]] void composition_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Composition not found.");
}

struct HeadRow {
    std::string head_id;
    std::int64_t revision = 0;
};

// The inner join makes the result empty both when the composition is missing and when its head
// names no stored revision. Callers answer "not found" in either case.
std::optional<HeadRow> head_row(Database& db, const std::string& id) {
    auto select = db.prepare("SELECT c.head_revision_id, r.revision FROM chat_compositions c"
                             " JOIN chat_composition_revisions r ON r.id = c.head_revision_id"
                             " WHERE c.id = ?1");
    select.bind(1, id);
    if (!select.step()) {
        return std::nullopt;
    }
    return HeadRow{select.column_text(0), select.column_int64(1)};
}

// Must run inside the caller's transaction, so the pointer changes together with the rows it
// depends on.
void move_head(Database& db, const std::string& id, const std::string& revision_id) {
    auto update = db.prepare(
        "UPDATE chat_compositions SET head_revision_id = ?2, updated_at = ?3 WHERE id = ?1");
    update.bind(1, id).bind(2, revision_id).bind(3, now_seconds());
    update.run();
}

} // namespace

// Sends the current head id along, so the client can tell which revision replaced the one it was
// editing.
void throw_head_moved(const std::string& current_head) {
    throw ApiError(http::status::conflict, "composition_head_moved",
                   "This composition was changed elsewhere. It has been reloaded; try again.",
                   {{"headRevisionId", current_head}});
}

json CompositionRevisions::find(const std::string& id) {
    auto composition = chats_.composition(id);
    if (!composition) {
        composition_not_found();
    }
    return std::move(*composition);
}

// Takes no lock itself, so the answer can be out of date by the time it is used. `commit` calls it
// with the mutex held.
CompositionHead CompositionRevisions::head(const std::string& id,
                                           const std::string& expected_head) {
    json composition = find(id);
    if (composition["headRevisionId"] != expected_head) {
        throw_head_moved(composition["headRevisionId"].get<std::string>());
    }
    CompositionHead head;
    head.clips = composition["clips"];
    head.lead_ms = timeline_lead_ms(composition);
    // Moved last, because the clips and the lead are read from it above.
    head.composition = std::move(composition);
    return head;
}

json CompositionRevisions::commit(
    const std::string& id, const std::string& expected_head,
    const std::function<CompositionChange(const CompositionHead&)>& edit) {
    // One writer at a time: the head read, the check and the write are one step.
    std::lock_guard lock(write_mutex());
    const CompositionHead current = head(id, expected_head);
    // Runs under the write mutex but before the transaction, so an exception from `edit` leaves
    // the history as it was. The callback must not call `commit` or `step`, as the mutex is not
    // recursive.
    const CompositionChange change = edit(current);
    store_.with([&](Database& db) {
        Transaction transaction(db);
        const auto row = head_row(db, id);
        if (!row) {
            composition_not_found();
        }
        // Checked again inside the transaction, since the first check was a separate read and the
        // mutex covers just those writers that take it.
        if (row->head_id != expected_head) {
            throw_head_moved(row->head_id);
        }
        // A new edit after undo replaces the undone branch. With revisions 1 to 5 and the head at
        // 3, rows 4 and 5 go and the new row becomes 4. Without this, number 4 would be used twice
        // and redo could lead into the old branch.
        auto drop_redo = db.prepare("DELETE FROM chat_composition_revisions"
                                    " WHERE composition_id = ?1 AND revision > ?2");
        drop_redo.bind(1, id).bind(2, row->revision);
        drop_redo.run();
        const std::string revision_id = random_record_id("rev_");
        auto insert = db.prepare(
            "INSERT INTO chat_composition_revisions (id, composition_id, revision, clips_json,"
            " operation_json, created_at, timeline_lead_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.bind(1, revision_id)
            .bind(2, id)
            .bind(3, row->revision + 1)
            .bind(4, change.clips.dump())
            .bind(5, change.operation.dump())
            .bind(6, now_seconds())
            .bind(7, change.lead_ms);
        insert.run();
        move_head(db, id, revision_id);
        transaction.commit();
    });
    // Read while the mutex is still held, so another `commit` or `step` cannot slip in before the
    // answer is taken.
    return find(id);
}

json CompositionRevisions::step(const std::string& id, RevisionStep step) {
    std::lock_guard lock(write_mutex());
    store_.with([&](Database& db) {
        Transaction transaction(db);
        const auto row = head_row(db, id);
        if (!row) {
            composition_not_found();
        }
        const bool undo = step == RevisionStep::Undo;
        // Picks the nearest number below or above the head instead of adding or subtracting 1, so
        // gaps do not matter. With rows 1, 3 and 4 and the head at 3, undo goes to 1 and redo to
        // 4. No row is deleted, which is what keeps redo possible.
        auto select =
            db.prepare(undo ? "SELECT id FROM chat_composition_revisions WHERE composition_id = ?1"
                              " AND revision < ?2 ORDER BY revision DESC LIMIT 1"
                            : "SELECT id FROM chat_composition_revisions WHERE composition_id = ?1"
                              " AND revision > ?2 ORDER BY revision LIMIT 1");
        select.bind(1, id).bind(2, row->revision);
        if (!select.step()) {
            throw ApiError(http::status::conflict, undo ? "nothing_to_undo" : "nothing_to_redo",
                           undo ? "There is no earlier revision to go back to."
                                : "There is no later revision to go forward to.");
        }
        move_head(db, id, select.column_text(0));
        transaction.commit();
    });
    return find(id);
}

// A function-local static gives all instances in the process the same mutex, so separate objects
// still exclude each other. Its initialisation is thread-safe.
std::mutex& CompositionRevisions::write_mutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace quillarby::sidecar
