#pragma once
// The sidecar's database, shared by all request threads: one connection for everything, one
// caller at a time, and a second one for the reads that must not wait for long writes.

#include "store/database.h"
#include "store/migrations.h"

#include <filesystem>
#include <mutex>
#include <span>
#include <utility>

namespace quillarby::sidecar {

class Store {
public:
    /// Opens the database file and applies the migrations. Throws SqliteError.
    Store(const std::filesystem::path& file, std::span<const Migration> migrations)
        : db_(file), reader_(open_reader(db_, file, migrations)) {}

    /// Runs `work(Database&)` while holding the connection; answers what it answers.
    template <class Work> decltype(auto) with(Work&& work) {
        std::lock_guard lock(mutex_);
        return std::forward<Work>(work)(db_);
    }

    /// Runs `work(Database&)` on the reading connection, which sees every committed write and,
    /// the database being in WAL mode, neither waits for a write in progress (an import's batch)
    /// nor holds it up. It refuses to write. For the searches and counts that pages poll.
    template <class Work> decltype(auto) read(Work&& work) {
        std::lock_guard lock(read_mutex_);
        return std::forward<Work>(work)(reader_);
    }

private:
    /// Applies the migrations through `db`, then opens the reading connection.
    static Database open_reader(Database& db, const std::filesystem::path& file,
                                std::span<const Migration> migrations) {
        apply_migrations(db, migrations);
        Database reader(file);
        reader.exec("PRAGMA query_only = ON");
        return reader;
    }

    std::mutex mutex_;
    Database db_;
    std::mutex read_mutex_;
    Database reader_;
};

} // namespace quillarby::sidecar
