#pragma once
// The sound library of this sidecar: one sound database per library folder it was started with,
// indexed in the background, and the searches over them.

#include "sound/indexer.h"
#include "sound/library_folders.h"
#include "sound/search_request.h"
#include "sound/smart_refinement.h"
#include "sound/sound_search.h"
#include "store/store.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillarby::sidecar {

/// Whether a database's `root` is that of a database made by a page (no library folder).
bool is_created_database_root(std::string_view root);

class SoundLibrary {
public:
    /// Makes (or finds) the database of every folder that exists and whose database was not
    /// removed; `notices` gets a line for each folder left out. Indexing starts with
    /// start_indexing(). `library_folders` holds the folders users imported (made from `folders`
    /// alone when not given).
    SoundLibrary(Store& store, const std::vector<std::filesystem::path>& folders,
                 std::vector<std::string>& notices,
                 std::shared_ptr<LibraryFolders> library_folders = nullptr);
    /// Stops the indexing (between two files) and waits for it.
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    /// Indexes every database once, one after the other, on a thread of its own.
    void start_indexing();
    /// Waits until the indexing started by start_indexing() is over (tests, benchmarks).
    void wait_until_indexed();
    /// `hook` runs at the end of every indexing of the library folders (on the indexing
    /// thread), and at once when none runs now.
    void when_indexed(std::function<void()> hook);

    struct DatabaseState {
        SoundDatabaseRow row;
        bool indexing = false;
        /// The latest indexing (while indexing: the progress so far).
        std::optional<IndexReport> report;
        /// Removed while this sidecar runs: kept only so that indexes into the list hold.
        bool removed = false;
    };
    std::vector<DatabaseState> databases() const;
    std::optional<DatabaseState> database(std::int64_t id) const;

    /// Makes a database that no library folder backs (sounds come to it by imports); it stays
    /// in service across restarts.
    SoundDatabaseRow create_database(const std::string& name);

    /// The databases a request's scope names, among those in service.
    SearchTarget target_of(const SearchScope& scope) const;

    Store& store() { return store_; }
    LibraryFolders& folders() { return *folders_; }
    const std::shared_ptr<LibraryFolders>& shared_folders() const { return folders_; }
    /// The database's folders: its library folder (when it has one) and the sources users
    /// imported into it.
    std::vector<std::filesystem::path> folders_of(std::int64_t database_id) const;
    /// Whether `path` (resolved) lies inside one of the folders of a database in service.
    bool holds(std::int64_t database_id, const std::filesystem::path& path) const;
    SmartRefinement& refinement() { return refinement_; }
    /// The ranking and word-list caches with the index's current generation (which every
    /// write moves on).
    SearchCache search_cache() { return {&rankings_, &lists_, generation_.load()}; }
    /// A route changed the index (a rename, edited texts): cached rankings no longer hold.
    void note_index_changed() { ++generation_; }

    /// The database was renamed in the index; its listing follows.
    void note_database_renamed(std::int64_t id, const std::string& name);
    /// Takes a database out of service: it is listed and searched no more and its indexing
    /// stops. False when no database in service has this id.
    bool take_out_of_service(std::int64_t id);
    /// Undoes take_out_of_service when dropping the database from the index failed.
    void return_to_service(std::int64_t id);

private:
    void index_all(const std::stop_token& stop);
    bool removed(std::size_t index) const;
    void load_created_databases();

    Store& store_;
    std::shared_ptr<LibraryFolders> folders_;
    SmartRefinement refinement_;
    RankingCache rankings_;
    IdListCache lists_;
    std::atomic<std::uint64_t> generation_{0};
    /// Guarded by mutex_ once the library is shared; a created database has no root.
    std::vector<SoundDatabaseRow> rows_;
    /// Every database in the index is one of ours (none left from folders no longer given).
    bool all_in_service_ = true;

    mutable std::mutex mutex_;
    std::condition_variable indexed_;
    std::vector<DatabaseState> states_;
    bool indexing_done_ = true;
    std::function<void()> indexed_hook_;
    std::jthread indexer_;
};

} // namespace quillarby::sidecar
