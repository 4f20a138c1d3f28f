#pragma once
// A thin RAII wrapper over one SQLite connection and its prepared statements.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace quillarby::sidecar {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);

    // Parameters are numbered from 1, as in SQL "?1".
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, std::nullptr_t);
    Statement& bind_blob(int index, const void* data, std::size_t size);
    /// Hands `pointer` to SQL functions of this program that ask for `type` (a static text);
    /// SQL itself can neither read nor forge it.
    Statement& bind_pointer(int index, void* pointer, const char* type);

    /// Runs one step; true when a row is ready to read.
    bool step();
    /// Runs to completion (for statements without rows).
    void run();
    void reset();

    // Columns are numbered from 0.
    bool is_null(int column) const;
    std::int64_t column_int64(int column) const;
    double column_double(int column) const;
    std::string column_text(int column) const;
    /// The bytes of a blob column (empty for NULL).
    std::string column_blob(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    void check(int rc) const;

    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

class Database {
public:
    /// Opens (creating if needed) the database file with foreign keys on, WAL journaling and a
    /// busy time-out. Throws SqliteError.
    explicit Database(const std::filesystem::path& file);
    /// An in-memory database (tests).
    static Database in_memory();

    void exec(std::string_view sql);
    Statement prepare(std::string_view sql);
    std::int64_t last_insert_rowid() const;
    /// The connection itself, to register functions on it.
    sqlite3* handle() const { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    explicit Database(std::string_view name, int extra_flags);

    std::unique_ptr<sqlite3, Closer> db_;
};

/// Prepares `sql` on `db`; when that fails, as it does while an SQL function this program
/// registers on first use is not there yet, runs `register_functions(db)` and prepares again.
template <class Register>
Statement prepare_registering(Database& db, std::string_view sql, Register&& register_functions) {
    try {
        return db.prepare(sql);
    } catch (const SqliteError&) {
        std::forward<Register>(register_functions)(db);
        return db.prepare(sql);
    }
}

/// BEGIN IMMEDIATE … COMMIT; rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

} // namespace quillarby::sidecar
