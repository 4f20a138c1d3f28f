#pragma once
// Indexes one library folder into its sound database: walks the folder, reads the sounds that
// are new or changed since the last indexing, drops the ones that are gone and records the
// files it could not read with the reason.

#include "sound/index_store.h"
#include "store/store.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillarby::sidecar {

struct IndexReport {
    std::int64_t database_id = 0;
    /// Audio files found in the folder.
    std::size_t found = 0;
    /// Read and stored (new or changed).
    std::size_t indexed = 0;
    /// Unchanged since the last indexing (not read again).
    std::size_t unchanged = 0;
    /// Gone from the folder, dropped from the index.
    std::size_t removed = 0;
    std::vector<IndexSkip> skipped;
    /// The whole folder could not be walked (missing, unmounted, unreadable), or it is empty
    /// while the index holds sounds of it (a drive not mounted): nothing was dropped from the
    /// index.
    std::string folder_error;
    /// Stopped early on request: nothing was dropped from the index.
    bool stopped = false;
    double seconds = 0.0;
};

struct IndexerHooks {
    /// Asked between files; true ends the indexing early. It may wait there (a paused import):
    /// before it waits it calls `store_read_files`, which writes every file read so far, so
    /// that nothing read is left unstored while the indexing waits. (An indexing that ends,
    /// early or not, writes what it read.)
    std::function<bool(const std::function<void()>& store_read_files)> should_stop;
    /// Told after every batch written (one transaction of up to a few hundred files).
    std::function<void(const IndexReport&)> progress;
    /// Told after each audio file has been dealt with (read, unchanged or skipped); the files
    /// read are stored with their batch, and `IndexReport::indexed` counts only stored ones.
    std::function<void(const IndexReport&, const std::filesystem::path&)> file_done;
    /// Told of each hidden file whose name is that of the copy a WAVE edit writes beside a sound
    /// (which a kill of an older sidecar may have left behind).
    std::function<void(const std::filesystem::path&)> edit_copy_found;
    /// Files of the folder that another database holds are left to it, unless this is set: an
    /// import the user asked for moves them into this database.
    bool take_files_of_other_databases = false;
};

/// The indexer's rule of which file names belong to a library: not hidden (no leading dot) and
/// with an audio file extension. A file is indexed once, at its real path: links to files inside
/// the library are not indexed a second time, links out of it not at all.
bool is_indexed_file_name(const std::filesystem::path& name);

/// A file's extension as the index keeps it: without the dot, in lower case.
std::string lower_extension(const std::filesystem::path& path);

/// Indexes `root` (an existing, resolved folder) into database `database_id`. Of the files the
/// database already holds, only those below `root` are dropped when they are gone.
IndexReport index_library_folder(Store& store, std::int64_t database_id,
                                 const std::filesystem::path& root, const IndexerHooks& hooks = {});

} // namespace quillarby::sidecar
