/*
 * Exercises the SQLite layer from the bottom up: migrations applied to a Database, transactions,
 * and the Store that opens a file and runs callbacks on it. The migration tests compare the ids
 * returned by apply_migrations with those recorded in schema_migrations. The Store tests write
 * through with() and read through read(), and one of them holds a write open on a second thread
 * while a read runs.
 */
#include "store/core_schema.h"
#include "store/store.h"
#include "temp_dir.h"

#include <array>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace quillarby::sidecar {
namespace {

// Ordering by rowid gives the order of insertion, so the result shows the order in which
// migrations were recorded, not their alphabetical order.
std::vector<std::string> recorded_ids(Database& db) {
    std::vector<std::string> ids;
    auto query = db.prepare("SELECT id FROM schema_migrations ORDER BY rowid");
    while (query.step()) {
        ids.push_back(query.column_text(0));
    }
    return ids;
}

TEST(SidecarMigrations, RunOnceInOrderAndSurviveReopening) {
    testing::TempDir dir;
    const auto file = dir.path() / "test.sqlite3";
    const std::array first = {
        Migration{"a-0001", "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)"},
        Migration{"a-0002", "ALTER TABLE notes ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0"},
    };
    {
        // The inner scope closes this connection before the file is opened again below, so what is
        // found later must have come from disk.
        Database db(file);
        EXPECT_EQ(apply_migrations(db, first), (std::vector<std::string>{"a-0001", "a-0002"}));
        // Naming the pinned column makes the insert depend on both migrations having run, the
        // table first and its extra column second.
        db.prepare("INSERT INTO notes (text, pinned) VALUES (?1, ?2)")
            .bind(1, "kept")
            .bind(2, 1)
            .run();
    }
    // A later build adds a migration from another family; the old ones do not run again.
    const std::array second = {first[0], first[1],
                               Migration{"b-0001", "CREATE TABLE other (x INTEGER)"}};
    Database db(file);
    EXPECT_EQ(apply_migrations(db, second), (std::vector<std::string>{"b-0001"}));
    // With the same list applied again nothing is pending, so the returned list of newly applied
    // ids is empty.
    EXPECT_TRUE(apply_migrations(db, second).empty());
    EXPECT_EQ(recorded_ids(db), (std::vector<std::string>{"a-0001", "a-0002", "b-0001"}));
    auto query = db.prepare("SELECT text, pinned FROM notes");
    ASSERT_TRUE(query.step());
    EXPECT_EQ(query.column_text(0), "kept");
    EXPECT_EQ(query.column_int64(1), 1);
}

TEST(SidecarMigrations, AFailingMigrationLeavesNothingBehind) {
    auto db = Database::in_memory();
    // The broken entry starts with a statement that is valid by itself. If table half is missing
    // afterwards, the whole migration was rolled back, not just its failing statement.
    const std::array migrations = {
        Migration{"ok", "CREATE TABLE good (x INTEGER)"},
        Migration{"broken", "CREATE TABLE half (x INTEGER); THIS IS NOT SQL"},
    };
    try {
        apply_migrations(db, migrations);
        FAIL() << "the broken migration was accepted";
    } catch (const SqliteError& error) {
        // The error text has to carry the migration's id, so that a failed start can be traced to
        // its migration.
        EXPECT_NE(std::string(error.what()).find("broken"), std::string::npos);
    }
    // The migration before the broken one stays applied and recorded, so a failure undoes its own
    // migration and not the whole run.
    EXPECT_EQ(recorded_ids(db), (std::vector<std::string>{"ok"}));
    // SQLite resolves table names while preparing, so a missing table already throws here without
    // a step.
    EXPECT_THROW(db.prepare("SELECT * FROM half"), SqliteError);
    EXPECT_NO_THROW(db.prepare("SELECT * FROM good"));
}

TEST(SidecarStore, OpensWithCoreSchemaAndBindsValuesSafely) {
    testing::TempDir dir;
    Store store(dir.path() / "sidecar.sqlite3", core_migrations());
    // Pasted into the SQL text, this would close the string literal and drop the table. Bound as a
    // parameter it is just a key.
    const std::string hostile = "x'); DROP TABLE sidecar_meta; --";
    store.with([&](Database& db) {
        db.prepare("INSERT INTO sidecar_meta (key, value) VALUES (?1, ?2)")
            .bind(1, hostile)
            .bind(2, "v")
            .run();
    });
    const auto count = store.with([](Database& db) {
        auto query = db.prepare("SELECT count(*) FROM sidecar_meta");
        query.step();
        return query.column_int64(0);
    });
    EXPECT_EQ(count, 2); // created_at and the hostile key, stored as plain text
}

TEST(SidecarStore, ReadsNeitherWaitForAWriteInProgressNorWrite) {
    testing::TempDir dir;
    Store store(dir.path() / "sidecar.sqlite3", core_migrations());
    const auto keys = [](Database& db) {
        auto query = db.prepare("SELECT count(*) FROM sidecar_meta");
        query.step();
        return query.column_int64(0);
    };
    // Two one-shot signals fix the order: writing tells that the row is inserted but uncommitted,
    // read_done lets the writer commit.
    std::promise<void> writing;
    std::promise<void> read_done;
    // A long write holds the connection, its transaction open.
    std::thread writer([&] {
        store.with([&](Database& db) {
            Transaction transaction(db);
            db.exec("INSERT INTO sidecar_meta (key, value) VALUES ('k', 'v')");
            writing.set_value();
            read_done.get_future().wait();
            transaction.commit();
        });
    });
    writing.get_future().wait();
    // Meanwhile a read answers with what is committed (the write would hold it up for ever).
    auto read = std::async(std::launch::async, [&] { return store.read(keys); });
    // The bounded wait turns a blocked read into a failed assertion instead of a hang. The writer
    // is released and joined before any ASSERT, because an early return with a joinable thread
    // would end the process.
    const bool answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    read_done.set_value();
    writer.join();
    ASSERT_TRUE(answered);
    // The one row is created_at; the uncommitted 'k' does not show.
    EXPECT_EQ(read.get(), 1);
    // Once committed, the write is seen; the reading connection itself writes nothing.
    EXPECT_EQ(store.read(keys), 2);
    EXPECT_THROW(store.read([](Database& db) { db.exec("DELETE FROM sidecar_meta"); }),
                 SqliteError);
    EXPECT_EQ(store.with(keys), 2);
}

TEST(SidecarDatabase, RollsBackAnUncommittedTransaction) {
    auto db = Database::in_memory();
    db.exec("CREATE TABLE t (x INTEGER)");
    {
        Transaction transaction(db);
        db.exec("INSERT INTO t VALUES (1)");
    }
    {
        Transaction transaction(db);
        db.exec("INSERT INTO t VALUES (2)");
        transaction.commit();
    }
    // Had the first insert survived the end of its scope without commit, this would give both
    // values instead of "2".
    auto query = db.prepare("SELECT group_concat(x) FROM t");
    ASSERT_TRUE(query.step());
    EXPECT_EQ(query.column_text(0), "2");
}

} // namespace
} // namespace quillarby::sidecar
