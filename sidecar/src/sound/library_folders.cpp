/*
 * Holds the folder lists in memory, the imported ones mirrored in a table, and turns them into
 * path guards on request. The constructor loads the table into sources_; adding or renaming a
 * source writes the table first and memory second. Every change to a list ends in changed(), which
 * drops the cached guards so that the next request builds one from the current lists. mutex_
 * covers the changing lists and the cache; folders() and changed() take no lock themselves and
 * need the caller to hold it.
 */
#include "sound/library_folders.h"

#include "app/config.h"
#include "sound/index_store.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

constexpr std::array kLibraryFolderMigrations = {
    Migration{"folders-0001-database-sources",
              "CREATE TABLE sound_database_sources ("
              " database_id INTEGER NOT NULL REFERENCES sound_databases(id) ON DELETE CASCADE,"
              " path TEXT NOT NULL,"
              " added_at TEXT NOT NULL,"
              " PRIMARY KEY (database_id, path));"},
};

/// How long a guard is used before it is made again though nothing changed.
constexpr auto kGuardLifetime = std::chrono::seconds(1);

void append(std::vector<fs::path>& all, const std::vector<fs::path>& more) {
    all.insert(all.end(), more.begin(), more.end());
}

} // namespace

std::span<const Migration> library_folder_migrations() {
    return kLibraryFolderMigrations;
}

LibraryFolders::LibraryFolders(Store& store, std::vector<fs::path> sound_folders,
                               std::vector<fs::path> own_folders)
    : store_(store), configured_(std::move(sound_folders)), own_(std::move(own_folders)) {
    store_.with([&](Database& db) {
        // A new row gets a higher rowid than those present, so this order is what lets sources()
        // list the oldest first.
        auto select = db.prepare("SELECT database_id, path FROM sound_database_sources"
                                 " ORDER BY database_id, rowid");
        while (select.step()) {
            sources_[select.column_int64(0)].emplace_back(select.column_text(1));
        }
    });
}

std::shared_ptr<LibraryFolders> LibraryFolders::of(Store& store, const SidecarConfig& config) {
    std::vector<fs::path> own = {renders_folder(config), takes_folder(config)};
    // Made before any guard is built, because a guard allows files only below folders it could
    // resolve. A folder that cannot be made is passed over without an error.
    for (const auto& folder : own) {
        std::error_code error;
        fs::create_directories(folder, error);
    }
    return std::make_shared<LibraryFolders>(store, config.sound_library_dirs, std::move(own));
}

void LibraryFolders::add_source(std::int64_t database_id, const fs::path& path,
                                const std::string& database_root) {
    // An empty root has no path elements, so is_within would find every path inside it and nothing
    // would be recorded; the test for empty has to come first.
    if (!database_root.empty() && PathGuard::is_within(database_root, path)) {
        return;
    }
    std::lock_guard lock(mutex_);
    auto& kept = sources_[database_id];
    // is_within also holds for equal paths, so importing the same folder twice ends here instead
    // of running into the table's primary key.
    if (std::any_of(kept.begin(), kept.end(),
                    [&](const fs::path& source) { return PathGuard::is_within(source, path); })) {
        return;
    }
    // With /a/x and /a/y recorded, adding /a collects both here; they are deleted and /a joins the
    // end of the list.
    std::vector<fs::path> inside;
    for (const auto& source : kept) {
        if (PathGuard::is_within(path, source)) {
            inside.push_back(source);
        }
    }
    // One transaction, so the table never has the old sources gone without the new one in place.
    // The paths in memory change only after the commit: if the store throws, they still match the
    // table.
    store_.with([&](Database& db) {
        Transaction transaction(db);
        for (const auto& source : inside) {
            db.prepare("DELETE FROM sound_database_sources WHERE database_id = ?1 AND path = ?2")
                .bind(1, database_id)
                .bind(2, std::string_view(source.native()))
                .run();
        }
        db.prepare("INSERT INTO sound_database_sources (database_id, path, added_at)"
                   " VALUES (?1, ?2, ?3)")
            .bind(1, database_id)
            .bind(2, std::string_view(path.native()))
            .bind(3, std::string_view(utc_now_text()))
            .run();
        transaction.commit();
    });
    std::erase_if(kept, [&](const fs::path& source) { return PathGuard::is_within(path, source); });
    kept.push_back(path);
    changed();
}

// Only an exact match is renamed; an unknown database or path is left alone without an error. The
// source keeps its place in the order, in the table as in memory.
void LibraryFolders::rename_source(std::int64_t database_id, const fs::path& from,
                                   const fs::path& to) {
    std::lock_guard lock(mutex_);
    auto found = sources_.find(database_id);
    if (found == sources_.end()) {
        return;
    }
    const auto source = std::find(found->second.begin(), found->second.end(), from);
    if (source == found->second.end()) {
        return;
    }
    store_.with([&](Database& db) {
        db.prepare("UPDATE sound_database_sources SET path = ?3 WHERE database_id = ?1"
                   " AND path = ?2")
            .bind(1, database_id)
            .bind(2, std::string_view(from.native()))
            .bind(3, std::string_view(to.native()))
            .run();
    });
    *source = to;
    changed();
}

std::vector<fs::path> LibraryFolders::sources(std::int64_t database_id) const {
    std::lock_guard lock(mutex_);
    const auto found = sources_.find(database_id);
    return found == sources_.end() ? std::vector<fs::path>{} : found->second;
}

void LibraryFolders::forget_database(std::int64_t database_id) {
    std::lock_guard lock(mutex_);
    if (sources_.erase(database_id) > 0) {
        changed();
    }
}

void LibraryFolders::set_project_folders(std::vector<fs::path> folders) {
    std::lock_guard lock(mutex_);
    if (folders != projects_) {
        projects_ = std::move(folders);
        changed();
    }
}

std::vector<fs::path> LibraryFolders::sound_folders() const {
    std::lock_guard lock(mutex_);
    return folders(Sounds);
}

std::vector<fs::path> LibraryFolders::folders(Kind kind) const {
    std::vector<fs::path> all;
    if (kind != Projects) {
        all = configured_;
        for (const auto& [id, sources] : sources_) {
            append(all, sources);
        }
    }
    if (kind != Sounds) {
        append(all, projects_);
    }
    if (kind == Everything) {
        append(all, own_);
    }
    return all;
}

// Guards already handed out live on through their shared pointers and keep judging by the old
// folders; a caller sees the change only by asking for a guard again.
void LibraryFolders::changed() {
    for (auto& cached : cached_) {
        cached.guard.reset();
    }
}

std::shared_ptr<const PathGuard> LibraryFolders::guard(Kind kind) const {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    Cached& cached = cached_[kind];
    // A guard made at 10.0 s is reused at 10.9 s and replaced at 11.0 s. The clock is read before
    // the lock, so after a wait `made` can be later than `now`; the negative difference then
    // counts as fresh.
    if (!cached.guard || now - cached.made >= kGuardLifetime) {
        cached.guard = std::make_shared<const PathGuard>(folders(kind));
        cached.made = now;
    }
    return cached.guard;
}

std::shared_ptr<const PathGuard> LibraryFolders::sounds() const {
    return guard(Sounds);
}

std::shared_ptr<const PathGuard> LibraryFolders::projects() const {
    return guard(Projects);
}

std::shared_ptr<const PathGuard> LibraryFolders::everything() const {
    return guard(Everything);
}

} // namespace quillarby::sidecar
