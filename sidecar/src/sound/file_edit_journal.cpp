#include "sound/file_edit_journal.h"

#include "sound/indexer.h"
#include "sound/path_guard.h"
#include "sound/sound_file_edits.h"

#include <algorithm>
#include <unistd.h>

namespace quillarby::sidecar {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRename = "rename";
constexpr std::string_view kWaveRewrite = "wave-rewrite";

struct JournalEntry {
    std::int64_t id = 0;
    std::int64_t asset_id = 0;
    std::string kind;
    fs::path file;
    fs::path other;
};

/// `path` with its folder resolved (as far as it exists), the form sources are recorded in.
fs::path resolved_in_folder(const fs::path& path) {
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
    return error ? path : folder / path.filename();
}

/// True when `path`, its folder resolved, lies inside one of the (resolved) library folders or
/// is a file imported on its own.
bool inside_library(const std::vector<fs::path>& roots, const fs::path& path) {
    std::error_code error;
    const fs::path folder = fs::canonical(path.parent_path(), error);
    if (error) {
        return false;
    }
    return std::any_of(roots.begin(), roots.end(), [&](const fs::path& root) {
        return PathGuard::is_within(root, folder / path.filename());
    });
}

/// True when `path`'s folder can be seen now. A library folder on a drive that is not mounted
/// cannot: it is gone, or its mount folder stays behind empty (an edit leaves a file in its
/// folder, under one name or the other). What an edit there left behind is judged at a start
/// that sees it.
bool folder_visible(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path.parent_path(), error) &&
           !fs::is_empty(path.parent_path(), error) && !error;
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

std::int64_t record_file_edit(Database& db, std::int64_t asset_id, FileEditKind kind,
                              const fs::path& file, const fs::path& other) {
    db.prepare("INSERT INTO sound_file_edit_journal (asset_id, kind, file, other, started_at)"
               " VALUES (?1, ?2, ?3, ?4, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))")
        .bind(1, asset_id)
        .bind(2, kind == FileEditKind::Rename ? kRename : kWaveRewrite)
        .bind(3, std::string_view(file.native()))
        .bind(4, std::string_view(other.native()))
        .run();
    return db.last_insert_rowid();
}

void forget_file_edit(Database& db, std::int64_t edit_id) {
    db.prepare("DELETE FROM sound_file_edit_journal WHERE id = ?1").bind(1, edit_id).run();
}

void apply_rename_to_index(Database& db, std::int64_t asset_id, const fs::path& from,
                           const fs::path& to) {
    db.prepare("UPDATE sound_assets SET path = ?3, name = ?4, extension = ?5"
               " WHERE id = ?1 AND path = ?2")
        .bind(1, asset_id)
        .bind(2, std::string_view(from.native()))
        .bind(3, std::string_view(to.native()))
        .bind(4, to.filename().string())
        .bind(5, lower_extension(to))
        .run();
    // In the same step, or a kill in between would leave the renamed file outside its database.
    const fs::path source = resolved_in_folder(from);
    db.prepare("UPDATE OR IGNORE sound_database_sources SET path = ?3 WHERE path = ?2"
               " AND database_id = (SELECT database_id FROM sound_assets WHERE id = ?1)")
        .bind(1, asset_id)
        .bind(2, std::string_view(source.native()))
        .bind(3, std::string_view((source.parent_path() / to.filename()).native()))
        .run();
}

bool remove_stray_edit_copy(Store& store, const fs::path& copy) {
    std::error_code error;
    if (!is_wave_edit_copy_name(copy.filename().string()) ||
        !fs::is_regular_file(fs::symlink_status(copy, error))) {
        return false;
    }
    try {
        // An edit under way records its copy before making it and forgets it only once the copy
        // is gone, so a copy the journal does not name is nobody's.
        const bool owned = store.with([&](Database& db) {
            auto select = db.prepare("SELECT 1 FROM sound_file_edit_journal WHERE other = ?1");
            select.bind(1, std::string_view(copy.native()));
            return select.step();
        });
        return !owned && fs::remove(copy, error);
    } catch (const std::exception&) {
        return false; // a store without the journal: nothing is removed
    }
}

FileEditRecovery recover_file_edits(Store& store, LibraryFolders& folders) {
    std::vector<fs::path> roots;
    for (const auto& root : folders.sound_folders()) {
        std::error_code error;
        const fs::path resolved = fs::canonical(root, error);
        // A file imported on its own whose rename was cut short is no longer under its recorded
        // name, which is still the library's.
        roots.push_back(error ? resolved_in_folder(root) : resolved);
    }
    const auto entries = store.with([](Database& db) {
        std::vector<JournalEntry> found;
        auto select = db.prepare(
            "SELECT id, asset_id, kind, file, other FROM sound_file_edit_journal ORDER BY id");
        while (select.step()) {
            found.push_back({select.column_int64(0), select.column_int64(1), select.column_text(2),
                             select.column_text(3), select.column_text(4)});
        }
        return found;
    });
    FileEditRecovery recovery;
    for (const auto& entry : entries) {
        if (!folder_visible(entry.file) || !folder_visible(entry.other)) {
            // Neither finished nor undone: forgetting it now would make the renamed file a new
            // sound (without its edits and playlist places) once the folder is back.
            ++recovery.kept_for_absent_folders;
            continue;
        }
        // Both names lie in one folder and the name the edit started from is the library's (of
        // a file imported on its own, the other name is not, until the rename is finished).
        const bool ours = entry.file.parent_path() == entry.other.parent_path() &&
                          inside_library(roots, entry.file);
        bool finish_rename = false;
        if (ours && entry.kind == kRename) {
            const bool from_there = present(entry.file);
            const bool to_there = present(entry.other);
            std::error_code error;
            if (from_there && to_there && fs::equivalent(entry.file, entry.other, error)) {
                // Cut short between the link and the unlink of a rename without no-replace.
                finish_rename = ::unlink(entry.file.c_str()) == 0;
            } else {
                finish_rename = !from_there && to_there;
            }
        } else if (ours && entry.kind == kWaveRewrite &&
                   is_wave_edit_copy_name(entry.other.filename().string()) &&
                   present(entry.other)) {
            std::error_code error;
            if (fs::remove(entry.other, error)) {
                ++recovery.copies_removed;
            }
        }
        const auto database_id = store.with([&](Database& db) {
            Transaction transaction(db);
            if (finish_rename) {
                apply_rename_to_index(db, entry.asset_id, entry.file, entry.other);
            }
            forget_file_edit(db, entry.id);
            transaction.commit();
            auto select = db.prepare("SELECT database_id FROM sound_assets WHERE id = ?1");
            select.bind(1, entry.asset_id);
            return select.step() ? select.column_int64(0) : std::int64_t{0};
        });
        if (finish_rename) {
            // The folders were read before: a file imported on its own is the database's under
            // its new name from now on.
            folders.rename_source(database_id, resolved_in_folder(entry.file),
                                  resolved_in_folder(entry.other));
        }
        if (entry.kind == kRename) {
            ++(finish_rename ? recovery.renames_finished : recovery.renames_undone);
        }
    }
    return recovery;
}

} // namespace quillarby::sidecar
