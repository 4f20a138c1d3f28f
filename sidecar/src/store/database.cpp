/*
 * Wraps SQLite's C calls so that handles are released by their owners and failed calls surface as
 * SqliteError, apart from clean-up, where nothing is thrown. A Database opens and configures a
 * connection, then prepares Statements, which are bound, stepped and read column by column. A
 * Statement keeps a bare pointer to its connection, so the Database has to outlive its use. A
 * Transaction brackets work on the same connection and undoes it on the way out unless it was
 * committed.
 */
#include "store/database.h"

#include <sqlite3.h>

namespace quillarby::sidecar {

namespace {

// The text comes from the connection's latest error, so this has to run before another call on
// that connection replaces it. Without a connection, the general text for `rc` is used.
[[noreturn]] void fail(sqlite3* db, int rc, std::string_view what) {
    std::string message(what);
    message += ": ";
    message += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqliteError(rc, message);
}

} // namespace

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    statement_.reset(raw);
    if (rc != SQLITE_OK) {
        fail(db, rc, "prepare failed");
    }
}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) {
        fail(db_, rc, "bind failed");
    }
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(statement_.get(), index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(sqlite3_bind_double(statement_.get(), index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may go
    // away before the statement runs.
    check(sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
    check(sqlite3_bind_null(statement_.get(), index));
    return *this;
}

Statement& Statement::bind_blob(int index, const void* data, std::size_t size) {
    check(sqlite3_bind_blob64(statement_.get(), index, data, size, SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind_pointer(int index, void* pointer, const char* type) {
    // No destructor is passed: the caller keeps ownership, and the object must live for as long as
    // the statement can use it.
    check(sqlite3_bind_pointer(statement_.get(), index, pointer, type, nullptr));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Covers a busy database or a broken constraint as well; `fail` does not return, so no value
    // is needed here.
    fail(db_, rc, "step failed");
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    // The result is ignored because it repeats the error of the last step, which `step` has
    // already thrown. SQLite keeps bindings across a reset, so they are cleared separately and
    // parameters are NULL until bound again.
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

std::int64_t Statement::column_int64(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

double Statement::column_double(int column) const {
    return sqlite3_column_double(statement_.get(), column);
}

std::string Statement::column_text(int column) const {
    // The text is asked for before its size, since this call may convert the value to UTF-8 and so
    // change its length.
    const auto* text = sqlite3_column_text(statement_.get(), column);
    const int size = sqlite3_column_bytes(statement_.get(), column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
}

std::string Statement::column_blob(int column) const {
    // SQLite gives a null pointer for an empty blob as well as for NULL; `is_null` tells them
    // apart.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_.get(), column));
    const int size = sqlite3_column_bytes(statement_.get(), column);
    return data == nullptr ? std::string() : std::string(data, static_cast<std::size_t>(size));
}

void Database::Closer::operator()(sqlite3* db) const {
    // With statements still open, this form puts off the real closing until the last of them is
    // finalized.
    sqlite3_close_v2(db);
}

Database::Database(std::string_view name, int extra_flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        std::string(name).c_str(), &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | extra_flags, nullptr);
    // SQLite usually hands back a connection even when opening fails. Owning it before the check
    // means the exception closes it, after `fail` has read its message.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        fail(raw, rc, "cannot open database " + std::string(name));
    }
    // Error codes now carry detail, such as which kind of constraint failed; the low 8 bits still
    // hold the general code.
    sqlite3_extended_result_codes(raw, 1);
    // A locked database is retried for up to 5000 ms before the call fails as busy.
    sqlite3_busy_timeout(raw, 5000);
    exec("PRAGMA foreign_keys = ON");
}

// The WAL setting is stored in the file, while the other settings here belong to this connection
// and are made at each opening.
Database::Database(const std::filesystem::path& file) : Database(file.string(), 0) {
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = NORMAL");
    // 64 MiB of page cache (the default is 2 MiB): the pages that every write of a growing sound
    // index goes through stay in memory instead of being read again and again, so the cost of
    // a write does not grow with the index.
    exec("PRAGMA cache_size = -65536");
}

Database Database::in_memory() {
    return Database(":memory:", SQLITE_OPEN_MEMORY);
}

void Database::exec(std::string_view sql) {
    char* error = nullptr;
    // The text may hold several statements. When one fails, those before it stay in effect unless
    // a surrounding transaction is rolled back.
    const int rc = sqlite3_exec(db_.get(), std::string(sql).c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(rc, "exec failed: " + message);
    }
}

Statement Database::prepare(std::string_view sql) {
    return Statement(db_.get(), sql);
}

std::int64_t Database::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(db_.get());
}

Transaction::Transaction(Database& db) : db_(db) {
    // Takes the write lock at once, so waiting for another writer happens here and not halfway
    // through the work. If this throws, no transaction was begun and the destructor does not run.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) {
        // An exception must not leave a destructor, least of all while another one is unwinding
        // the stack.
        try {
            db_.exec("ROLLBACK");
        } catch (const SqliteError&) {
            // Nothing more can be done; SQLite has already rolled back on most errors.
        }
    }
}

void Transaction::commit() {
    db_.exec("COMMIT");
    // Set after COMMIT has succeeded, so a failed commit still leads to a rollback.
    done_ = true;
}

} // namespace quillarby::sidecar
