#pragma once
// The journal of file edits: what an edit of a sound's file is about to do is recorded in the
// store before the file is touched and forgotten in the same transaction as the index change
// that completes it. A start after a kill finishes or undoes what the journal still holds, so
// that a sound keeps its identity (id, edits, playlist places) and no hidden copy stays behind.

#include "sound/library_folders.h"
#include "store/database.h"
#include "store/store.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillarby::sidecar {

enum class FileEditKind {
    /// `file` is renamed to `other` in its folder.
    Rename,
    /// `file` is rewritten through the hidden copy `other`, which replaces it.
    WaveRewrite,
};

/// Records an edit about to start (committed when the caller's transaction, if any, commits);
/// answers its id.
std::int64_t record_file_edit(Database& db, std::int64_t asset_id, FileEditKind kind,
                              const std::filesystem::path& file,
                              const std::filesystem::path& other);

/// Forgets an edit that is complete or abandoned.
void forget_file_edit(Database& db, std::int64_t edit_id);

/// Points the sound's index row at its new name, when it still has the old one, and a file
/// imported on its own (a source of its database) too.
void apply_rename_to_index(Database& db, std::int64_t asset_id, const std::filesystem::path& from,
                           const std::filesystem::path& to);

struct FileEditRecovery {
    std::size_t renames_finished = 0;
    std::size_t renames_undone = 0;
    std::size_t copies_removed = 0;
    /// Edits in folders that cannot be seen now (a drive not mounted), kept for a later start.
    std::size_t kept_for_absent_folders = 0;
};

/// Finishes or undoes every edit the journal holds (before the library is indexed or edited),
/// except those whose folder cannot be seen now, which stay for a start that sees it. Only files
/// inside the sound folders of `folders` (or imported on their own) are touched, and of hidden
/// copies only those whose names are exactly the ones WAVE edits make. A finished rename of a
/// file imported on its own renames it among `folders`' sources.
FileEditRecovery recover_file_edits(Store& store, LibraryFolders& folders);

/// Removes a hidden WAVE edit copy that no edit under way owns (one a kill left behind); true
/// when it was removed. Anything but a regular file named exactly as those copies is left alone.
bool remove_stray_edit_copy(Store& store, const std::filesystem::path& copy);

} // namespace quillarby::sidecar
