/*
 * Brings a database up to date by running, in list order, the migrations whose ids are not yet in
 * its own record table. Each gets its own transaction, so when one fails, those before it stay
 * applied and a later call resumes there.
 */
#include "store/migrations.h"

#include <set>

namespace quillarby::sidecar {

std::vector<std::string> apply_migrations(Database& db, std::span<const Migration> migrations) {
    db.exec("CREATE TABLE IF NOT EXISTS schema_migrations ("
            " id TEXT PRIMARY KEY,"
            " applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))");
    std::set<std::string, std::less<>> done;
    {
        auto query = db.prepare("SELECT id FROM schema_migrations");
        while (query.step()) {
            done.insert(query.column_text(0));
        }
    }
    std::vector<std::string> applied;
    for (const auto& migration : migrations) {
        if (done.contains(migration.id)) {
            continue;
        }
        Transaction transaction(db);
        try {
            db.exec(migration.sql);
        } catch (const SqliteError& error) {
            // Leaving by exception destroys `transaction` uncommitted, which rolls the change
            // back.
            throw SqliteError(error.code(), "migration " + std::string(migration.id) +
                                                " failed: " + error.what());
        }
        // Recorded in the same transaction as the change, so neither can be stored without the
        // other.
        db.prepare("INSERT INTO schema_migrations (id) VALUES (?1)").bind(1, migration.id).run();
        transaction.commit();
        done.insert(std::string(migration.id));
        applied.emplace_back(migration.id);
    }
    return applied;
}

} // namespace quillarby::sidecar
