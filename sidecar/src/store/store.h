#pragma once
// The sidecar's database, shared by all request threads: one connection, one caller at a time.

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
    Store(const std::filesystem::path& file, std::span<const Migration> migrations) : db_(file) {
        apply_migrations(db_, migrations);
    }

    /// Runs `work(Database&)` while holding the connection; answers what it answers.
    template <class Work> decltype(auto) with(Work&& work) {
        std::lock_guard lock(mutex_);
        return std::forward<Work>(work)(db_);
    }

private:
    std::mutex mutex_;
    Database db_;
};

} // namespace quillarby::sidecar
