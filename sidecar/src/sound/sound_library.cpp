/*
 * Keeps the list of sound databases in service and indexes those that have a root folder on a
 * background thread. The constructor gathers rows_ from the configured folders and the stored
 * page-made databases, then builds states_ from it in the same order. index_all relies on one
 * position fitting both lists, so new entries go to the end of both and a removed database is only
 * marked. mutex_ guards the lists, the done flag and the hook, and is let go before folders are
 * read or hooks are called.
 */
#include "sound/sound_library.h"

#include "sound/database_edits.h"
#include "sound/file_edit_journal.h"

#include <algorithm>
#include <iostream>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

/// The `root` of a database made by a page: unique, and never a path.
constexpr std::string_view kCreatedRootPrefix = "created-database:";

} // namespace

bool is_created_database_root(std::string_view root) {
    return root.starts_with(kCreatedRootPrefix);
}

SoundLibrary::SoundLibrary(Store& store, const std::vector<fs::path>& folders,
                           std::vector<std::string>& notices,
                           std::shared_ptr<LibraryFolders> library_folders)
    : store_(store), folders_(library_folders ? std::move(library_folders)
                                              : std::make_shared<LibraryFolders>(store, folders)) {
    for (const auto& folder : folders) {
        std::error_code error;
        // The canonical path identifies a folder: a link and its target, or one folder listed
        // twice, give the same root and so one row.
        const fs::path root = fs::canonical(folder, error);
        if (error || !fs::is_directory(root, error)) {
            notices.push_back("sound library folder " + folder.string() +
                              " is not a readable folder; left out");
            continue;
        }
        const bool known = std::any_of(rows_.begin(), rows_.end(),
                                       [&](const auto& row) { return row.root == root.string(); });
        if (store_.with([&](Database& db) { return sound_database_removed(db, root.string()); })) {
            notices.push_back("the sound database of " + folder.string() +
                              " was removed; folder left out");
            continue;
        }
        if (!known) {
            rows_.push_back(
                store_.with([&](Database& db) { return ensure_sound_database(db, root); }));
        }
    }
    load_created_databases();
    const auto total = store_.with([](Database& db) {
        auto count = db.prepare("SELECT count(*) FROM sound_databases");
        count.step();
        return count.column_int64(0);
    });
    // Stored databases whose folders are not configured this time make the total larger. target_of
    // then cannot claim to cover every database, even for a search without any filter.
    all_in_service_ = total == static_cast<std::int64_t>(rows_.size());
    for (const auto& row : rows_) {
        states_.push_back({row, false, std::nullopt});
    }
}

void SoundLibrary::load_created_databases() {
    store_.with([&](Database& db) {
        auto select = db.prepare("SELECT id, name FROM sound_databases WHERE root LIKE ?1"
                                 " ORDER BY id");
        select.bind(1, std::string(kCreatedRootPrefix) + "%");
        while (select.step()) {
            // The root is left empty here in place of the stored marker; index_all and folders_of
            // take an empty root to mean that there is no folder.
            rows_.push_back({select.column_int64(0), select.column_text(1), ""});
        }
    });
}

SoundDatabaseRow SoundLibrary::create_database(const std::string& name) {
    SoundDatabaseRow row = store_.with([&](Database& db) {
        // The id is needed before the insert because the root is built from it: with 7 as the
        // highest id the new row gets 8 and "created-database:8", and an empty table starts at 1.
        auto next = db.prepare("SELECT coalesce(max(id), 0) + 1 FROM sound_databases");
        next.step();
        const std::int64_t id = next.column_int64(0);
        db.prepare("INSERT INTO sound_databases (id, name, root, created_at)"
                   " VALUES (?1, ?2, ?3, ?4)")
            .bind(1, id)
            .bind(2, std::string_view(name))
            .bind(3, std::string(kCreatedRootPrefix) + std::to_string(id))
            .bind(4, std::string_view(utc_now_text()))
            .run();
        return SoundDatabaseRow{id, name, ""};
    });
    std::lock_guard lock(mutex_);
    rows_.push_back(row);
    states_.push_back({row, false, std::nullopt});
    return row;
}

// The thread uses members of this object, so it must have ended before they are destroyed. Without
// the stop request, join would wait until the remaining folders were read.
SoundLibrary::~SoundLibrary() {
    if (indexer_.joinable()) {
        indexer_.request_stop();
        indexer_.join();
    }
}

void SoundLibrary::start_indexing() {
    {
        std::lock_guard lock(mutex_);
        if (!indexing_done_) {
            return;
        }
        indexing_done_ = false;
        for (auto& state : states_) {
            state.indexing = !state.row.root.empty();
        }
    }
    // Assigning over the thread of an earlier run joins it, so this may not be called from a hook
    // running on that thread.
    indexer_ = std::jthread([this](std::stop_token stop) { index_all(stop); });
}

void SoundLibrary::wait_until_indexed() {
    std::unique_lock lock(mutex_);
    indexed_.wait(lock, [&] { return indexing_done_; });
}

void SoundLibrary::when_indexed(std::function<void()> hook) {
    bool done = false;
    {
        // Hook and flag are handled under the lock that index_all takes when it finishes, so a
        // hook set near the end is either picked up there or finds the flag set and is called
        // here. The call comes after the lock is free, so the hook may use this object.
        std::lock_guard lock(mutex_);
        indexed_hook_ = hook;
        done = indexing_done_;
    }
    if (done && hook) {
        hook();
    }
}

void SoundLibrary::index_all(const std::stop_token& stop) {
    std::vector<SoundDatabaseRow> rows;
    {
        std::lock_guard lock(mutex_);
        // Works on a copy, so the lock is not held while folders are read; a database created
        // meanwhile is not part of this run.
        rows = rows_;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (row.root.empty() || removed(i)) {
            continue;
        }
        IndexerHooks hooks;
        hooks.should_stop = [&stop, this, i](const auto&) {
            return stop.stop_requested() || removed(i);
        };
        hooks.edit_copy_found = [this](const fs::path& copy) {
            if (remove_stray_edit_copy(store_, copy)) {
                std::cerr << "quillarby-sidecar: removed " << copy
                          << ", left behind by an unfinished WAVE edit" << std::endl;
            }
        };
        hooks.progress = [&](const IndexReport& progress) {
            ++generation_;
            std::lock_guard lock(mutex_);
            states_[i].report = progress;
        };
        IndexReport report;
        try {
            report = index_library_folder(store_, row.id, row.root, hooks);
        } catch (const std::exception& error) {
            // The assignment did not happen, so `report` is still blank and gets its id here.
            // Catching the error lets the remaining folders go on; leaving the thread function, it
            // would end the program.
            report.database_id = row.id;
            report.folder_error = error.what();
        }
        std::cerr << "quillarby-sidecar: indexed " << row.root << ": " << report.indexed
                  << " read, " << report.unchanged << " unchanged, " << report.removed
                  << " removed, " << report.skipped.size() << " skipped in " << report.seconds
                  << " s" << (report.folder_error.empty() ? "" : " (" + report.folder_error + ")")
                  << std::endl;
        for (const auto& skip : report.skipped) {
            std::cerr << "quillarby-sidecar: skipped " << skip.path << ": " << skip.reason
                      << std::endl;
        }
        ++generation_; // sounds may have left the index
        std::lock_guard lock(mutex_);
        states_[i].indexing = false;
        states_[i].report = std::move(report);
        if (stop.stop_requested()) {
            break;
        }
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        // Flags may still be set for databases skipped as removed and, after a stop, for those the
        // loop did not reach. A stopped run wakes the waiters all the same, but its hook is not
        // called.
        for (auto& state : states_) {
            state.indexing = false;
        }
        indexing_done_ = true;
        hook = indexed_hook_;
        indexed_.notify_all();
    }
    if (hook && !stop.stop_requested()) {
        hook();
    }
}

bool SoundLibrary::removed(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return states_[index].removed;
}

std::vector<SoundLibrary::DatabaseState> SoundLibrary::databases() const {
    std::lock_guard lock(mutex_);
    std::vector<DatabaseState> listed;
    for (const auto& state : states_) {
        if (!state.removed) {
            listed.push_back(state);
        }
    }
    return listed;
}

std::optional<SoundLibrary::DatabaseState> SoundLibrary::database(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    for (const auto& state : states_) {
        if (state.row.id == id && !state.removed) {
            return state;
        }
    }
    return std::nullopt;
}

void SoundLibrary::note_database_renamed(std::int64_t id, const std::string& name) {
    std::lock_guard lock(mutex_);
    for (auto& state : states_) {
        if (state.row.id == id) {
            state.row.name = name;
        }
    }
}

// Marks the entry and leaves it in place, because index_all addresses states_ by position; its
// should_stop hook sees the mark and ends a run on this database. False means that the id is
// unknown or already out of service.
bool SoundLibrary::take_out_of_service(std::int64_t id) {
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find_if(states_.begin(), states_.end(), [&](const auto& state) {
            return state.row.id == id && !state.removed;
        });
        if (found == states_.end()) {
            return false;
        }
        found->removed = true;
    }
    ++generation_;
    return true;
}

// Takes back the mark only. Indexing that was cut short meanwhile is not started again here.
void SoundLibrary::return_to_service(std::int64_t id) {
    {
        std::lock_guard lock(mutex_);
        for (auto& state : states_) {
            if (state.row.id == id) {
                state.removed = false;
            }
        }
    }
    ++generation_;
}

// The root comes first, then the sources from LibraryFolders. An unknown or removed database has
// no folders, so holds answers false for it.
std::vector<fs::path> SoundLibrary::folders_of(std::int64_t database_id) const {
    const auto state = database(database_id);
    if (!state) {
        return {};
    }
    std::vector<fs::path> folders;
    if (!state->row.root.empty()) {
        folders.emplace_back(state->row.root);
    }
    const auto sources = folders_->sources(database_id);
    folders.insert(folders.end(), sources.begin(), sources.end());
    return folders;
}

bool SoundLibrary::holds(std::int64_t database_id, const fs::path& path) const {
    const auto folders = folders_of(database_id);
    return std::any_of(folders.begin(), folders.end(),
                       [&](const fs::path& folder) { return PathGuard::is_within(folder, path); });
}

SearchTarget SoundLibrary::target_of(const SearchScope& scope) const {
    SearchTarget target;
    std::size_t in_service = 0;
    std::lock_guard lock(mutex_);
    for (const auto& state : states_) {
        if (state.removed) {
            continue;
        }
        ++in_service;
        const std::int64_t id = state.row.id;
        // A filter that is not set lets each database through, and both must agree: ids {1, 2}
        // with database_id 2 leave just 2, and with database_id 3 nothing.
        const bool listed = !scope.database_ids ||
                            std::find(scope.database_ids->begin(), scope.database_ids->end(), id) !=
                                scope.database_ids->end();
        const bool named = !scope.database_id || *scope.database_id == id;
        if (listed && named) {
            target.database_ids.push_back(id);
        }
    }
    // A removed database's sounds leave the index with it, so the rest is still everything.
    target.every_database = all_in_service_ && target.database_ids.size() == in_service;
    return target;
}

} // namespace quillarby::sidecar
