/*
 * Renames and removes sound databases in the index, with the checks and the writes of each edit in
 * one transaction. The early returns leave before the commit and before anything is written. A
 * removal also stores the database's root, which is what sound_database_removed looks up.
 */
#include "sound/database_edits.h"

#include "sound/index_store.h"

#include <string>

namespace quillarby::sidecar {

DatabaseRename rename_sound_database(Database& db, std::int64_t id, std::string_view name) {
    Transaction transaction(db);
    auto known = db.prepare("SELECT 1 FROM sound_databases WHERE id = ?1");
    known.bind(1, id);
    if (!known.step()) {
        return DatabaseRename::Missing;
    }
    // Leaving out the database's own id allows a change of letter case alone, such as "Rain" to
    // "RAIN".
    auto taken =
        db.prepare("SELECT 1 FROM sound_databases WHERE lower(name) = lower(?1) AND id != ?2");
    taken.bind(1, name).bind(2, id);
    if (taken.step()) {
        return DatabaseRename::NameTaken;
    }
    db.prepare("UPDATE sound_databases SET name = ?1 WHERE id = ?2")
        .bind(1, name)
        .bind(2, id)
        .run();
    transaction.commit();
    return DatabaseRename::Renamed;
}

bool remove_sound_database(Database& db, std::int64_t id) {
    Transaction transaction(db);
    auto select = db.prepare("SELECT root FROM sound_databases WHERE id = ?1");
    select.bind(1, id);
    if (!select.step()) {
        return false;
    }
    // Read before the row is deleted below, because the removal record needs it.
    const std::string root = select.column_text(0);
    // Removing the same root a second time refreshes removed_at on the existing record.
    db.prepare("INSERT INTO sound_database_removals (root, removed_at) VALUES (?1, ?2)"
               " ON CONFLICT (root) DO UPDATE SET removed_at = excluded.removed_at")
        .bind(1, std::string_view(root))
        .bind(2, std::string_view(utc_now_text()))
        .run();
    // The sounds' rows go first so that their text-index and peak triggers run for each.
    db.prepare("DELETE FROM sound_assets WHERE database_id = ?1").bind(1, id).run();
    db.prepare("DELETE FROM sound_databases WHERE id = ?1").bind(1, id).run();
    transaction.commit();
    return true;
}

bool sound_database_removed(Database& db, std::string_view root) {
    auto select = db.prepare("SELECT 1 FROM sound_database_removals WHERE root = ?1");
    select.bind(1, root);
    return select.step();
}

} // namespace quillarby::sidecar
