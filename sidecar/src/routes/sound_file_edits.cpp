/*
 * Renames sound files and stores the edited texts of sounds, writing them into the WAVE file on
 * request. The route handlers check the request and hand a parsed copy to the work pool, where one
 * shared SoundFileEditor does the edit. An edit holds the lock of its sound, loads the path from
 * the index, records a journal entry before it changes the disk, and then updates the index in a
 * transaction that also drops the entry. An entry still in the journal therefore marks an edit
 * whose file and index may disagree. The library is told of the change only after the index holds
 * it.
 */
#include "routes/sound_file_edits.h"

#include "http/response.h"
#include "http/validation.h"
#include "sound/asset_record.h"
#include "sound/file_edit_journal.h"
#include "sound/path_guard.h"
#include "sound/sound_file_edits.h"
#include "sound/sound_library.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string_view>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The edits are keyed by the sound, so a sound has at most one row, which its deletion cascades
// to. The journal's asset_id has no such reference: an entry can outlive its sound's row.
const std::array<Migration, 2> kSoundFileEditsMigrations{{
    {"sound-edits-0001-metadata",
     "CREATE TABLE sound_metadata_edits ("
     " asset_id INTEGER PRIMARY KEY REFERENCES sound_assets(id) ON DELETE CASCADE,"
     " metadata_json TEXT NOT NULL,"
     " ucs_json TEXT NOT NULL,"
     " save_in_wave INTEGER NOT NULL,"
     " updated_at TEXT NOT NULL);"},
    // File edits under way (see sound/file_edit_journal.h).
    {"sound-edits-0002-journal", "CREATE TABLE sound_file_edit_journal ("
                                 " id INTEGER PRIMARY KEY,"
                                 " asset_id INTEGER NOT NULL,"
                                 " kind TEXT NOT NULL,"
                                 " file TEXT NOT NULL,"
                                 " other TEXT NOT NULL,"
                                 " started_at TEXT NOT NULL);"},
}};

/// Edited texts that have a column of their own, by the key the page sends.
constexpr std::array<std::string_view, 12> kMetadataColumns{
    "description", "originator", "library", "category", "subcategory", "note",
    "project",     "tags",       "scene",   "take",     "tape",        "reference"};
// Keys as the page sends them; store_edits puts "ucs_" before each, so "category" here is
// ucs_category and not the category column of the list above.
constexpr std::array<std::string_view, 10> kUcsColumns{
    "catid",    "category",     "subcategory",    "fxname",   "creatorid",
    "sourceid", "usercategory", "vendorcategory", "userdata", "source"};
/// The texts a WAVE file can carry.
constexpr std::array<std::string_view, 5> kWaveKeys{"title", "description", "originator", "library",
                                                    "category"};

[[noreturn]] void asset_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Sound not found.");
}

// The path is the one stored in the index, with its links unresolved; held_file() gives the
// resolved one.
struct AssetFile {
    std::int64_t database_id = 0;
    fs::path path;
};

// Must be called with the sound's lock held, or another rename could make the path stale before it
// is used.
AssetFile load_asset_file(SoundLibrary& library, std::int64_t id) {
    auto found = library.store().with([&](Database& db) -> std::optional<AssetFile> {
        auto select = db.prepare("SELECT database_id, path FROM sound_assets WHERE id = ?1");
        select.bind(1, id);
        if (!select.step()) {
            return std::nullopt;
        }
        return AssetFile{select.column_int64(0), select.column_text(1)};
    });
    // A sound whose database is out of service counts as not found, so no new edit starts on a
    // database that is being removed.
    if (!found || !library.database(found->database_id)) {
        asset_not_found();
    }
    return *found;
}

/// The sound's file as its database's folders hold it (its folder resolved); 409 when it no
/// longer lies inside them: files are edited only inside the folders the user chose.
fs::path held_file(SoundLibrary& library, const AssetFile& asset) {
    // Only the folder is resolved, not the file itself: with /a/link leading to /b, /a/link/x.wav
    // becomes /b/x.wav even if x.wav is a link. write_wave() checks where the file itself leads.
    std::error_code error;
    const fs::path file =
        fs::weakly_canonical(asset.path.parent_path(), error) / asset.path.filename();
    // A folder that cannot be resolved is refused like one outside the library.
    if (error || !library.holds(asset.database_id, file)) {
        throw ApiError(http::status::conflict, "outside_library",
                       "The sound's folder is no longer inside its library.");
    }
    return file;
}

// Reads the row anew, so an answer given after an edit shows what the index holds now.
json asset_json(SoundLibrary& library, std::int64_t id) {
    return library.store().with([&](Database& db) {
        auto select =
            db.prepare("SELECT " + asset_select_list() + " FROM sound_assets a WHERE a.id = ?1");
        select.bind(1, id);
        if (!select.step()) {
            asset_not_found();
        }
        return asset_record(select);
    });
}

// The text to store for a JSON value: "abc" stays abc without quotes, null becomes an empty text,
// and other values become their JSON, so 7 gives 7 and true gives true.
std::string text_of(const json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return value.dump();
}

// A copy of what the rename needs, so that the queued work does not depend on the request object.
struct RenameRequest {
    std::int64_t id = 0;
    std::string name;
};

// Throws on a bad body or name, which happens in the route handler, before a pool thread is taken
// up.
RenameRequest read_rename(const Request& request) {
    RenameRequest rename{request.param_int("id"), {}};
    const json body = request.json();
    require_object(body);
    rename.name = required_member(body, "name", JsonKind::String).get<std::string>();
    if (const auto problem = file_name_problem(rename.name)) {
        throw ApiError(http::status::bad_request, "invalid_name", *problem);
    }
    return rename;
}

// Both objects are stored whole, so keys without a column of their own are kept too.
struct EditsRequest {
    std::int64_t id = 0;
    json metadata;
    json ucs;
    bool save_in_wave = false;
};

// All three members are required, even when an object is empty or nothing goes into the WAVE file.
EditsRequest read_edits(const Request& request) {
    EditsRequest edits{request.param_int("id"), {}, {}, false};
    const json body = request.json();
    require_object(body);
    edits.metadata = required_member(body, "metadata", JsonKind::Object);
    edits.ucs = required_member(body, "ucs", JsonKind::Object);
    edits.save_in_wave = required_member(body, "saveInWave", JsonKind::Boolean).get<bool>();
    return edits;
}

/// The edits of sounds' files, one sound at a time; each step that changes the disk is
/// recorded in the journal first, so that a kill at any step is finished or undone at start.
class SoundFileEditor {
public:
    SoundFileEditor(std::shared_ptr<SoundLibrary> library, std::shared_ptr<AssetEditLocks> locks,
                    FileEditStepHook step)
        : library_(std::move(library)), locks_(std::move(locks)), step_(std::move(step)) {}

    // Moves the file first and updates the index second; whichever step fails, the method tries to
    // leave both under the old name.
    json rename(const RenameRequest& request) {
        SoundLibrary& library = *library_;
        // Taken before the path is read and held to the end, so that a second edit of this sound
        // sees the result of the first.
        const auto held = locks_->lock(request.id);
        const AssetFile asset = load_asset_file(library, request.id);
        const fs::path target = asset.path.parent_path() / request.name;
        // The name is unchanged: the move would find its own file in the way, so the sound is
        // answered without touching journal or disk.
        if (target == asset.path) {
            return {{"asset", asset_json(library, request.id)}};
        }
        // Resolved and checked before the move; the result is needed again below to find the file
        // among the database's sources.
        const fs::path file = held_file(library, asset);
        // Recorded in a store call of its own ahead of the move, so both paths are known if the
        // process ends right after it.
        const std::int64_t edit = library.store().with([&](Database& db) {
            return record_file_edit(db, request.id, FileEditKind::Rename, asset.path, target);
        });
        step("rename-intent-recorded");
        const RenameResult result = rename_without_replacing(asset.path, target);
        // The file did not move, so there is nothing to finish or undo, and the entry goes before
        // the error is answered.
        if (result.outcome != RenameOutcome::Renamed) {
            forget(edit);
        }
        switch (result.outcome) {
        case RenameOutcome::Renamed:
            break;
        case RenameOutcome::Exists:
            throw ApiError(http::status::conflict, "already_exists",
                           "A file named \"" + request.name + "\" already exists in this folder.");
        case RenameOutcome::Missing:
            throw ApiError(http::status::not_found, "file_missing", "The audio file is missing.");
        case RenameOutcome::TooLong:
            throw ApiError(http::status::bad_request, "invalid_name",
                           "The new name makes the file's path too long.");
        case RenameOutcome::Failed:
            throw ApiError(http::status::internal_server_error, "rename_failed",
                           "The audio file could not be renamed: " + result.error);
        }
        step("rename-file-moved");
        try {
            library.store().with([&](Database& db) {
                // One transaction for both: the entry disappears exactly when the index takes the
                // new path. If either fails, the index keeps the old path and the entry stays.
                Transaction transaction(db);
                apply_rename_to_index(db, request.id, asset.path, target);
                forget_file_edit(db, edit);
                transaction.commit();
            });
        } catch (...) {
            // Keep the index and the disk in step: the file goes back under its old name.
            if (rename_without_replacing(target, asset.path).outcome == RenameOutcome::Renamed) {
                // Forgotten only when the file is back. Otherwise the entry remains, since the
                // disk then still differs from the index.
                forget(edit);
            }
            throw;
        }
        step("rename-index-updated");
        // A file imported on its own keeps its place among its database's sources.
        library.folders().rename_source(asset.database_id, file, file.parent_path() / request.name);
        library.note_index_changed();
        return {{"asset", asset_json(library, request.id)}};
    }

    // Writes the WAVE file before the index, so a file that cannot be written leaves the stored
    // edits as they were. Without saveInWave the file is not looked at.
    void save(const EditsRequest& request) {
        SoundLibrary& library = *library_;
        const auto held = locks_->lock(request.id);
        const AssetFile asset = load_asset_file(library, request.id);
        // Stays empty when no file was rewritten; store_edits() then has no journal entry to drop.
        std::optional<std::int64_t> edit;
        if (request.save_in_wave) {
            // Called for its check alone: it throws when the folder has left the library.
            held_file(library, asset);
            edit = write_wave(request, asset);
        }
        store_edits(request, asset, edit);
        step("edits-stored");
        library.note_index_changed();
    }

private:
    /// Writes the texts into the WAVE file when they change it; answers the journal entry that
    /// the index change is to forget.
    std::optional<std::int64_t> write_wave(const EditsRequest& request, const AssetFile& asset) {
        WaveTexts texts;
        // Keys missing from the request are left out of the texts, while a null is passed on as an
        // empty text. "title" can be written here although it has no column in kMetadataColumns.
        for (const auto key : kWaveKeys) {
            if (const auto found = request.metadata.find(std::string(key));
                found != request.metadata.end()) {
                texts[std::string(key)] = text_of(*found);
            }
        }
        // Answers either the edit to make or a text saying why it cannot be made.
        auto planned = WaveTextEdit::plan(asset.path, texts);
        if (const auto* problem = std::get_if<std::string>(&planned)) {
            throw ApiError(http::status::unprocessable_entity, "wave_write_failed", *problem);
        }
        const WaveTextEdit& wave = std::get<WaveTextEdit>(planned);
        // Judged by the file that was opened: a link in the sound's place that leads out of the
        // library would have the audio it leads to copied into the library.
        if (!wave.opened_file() || !library_->holds(asset.database_id, *wave.opened_file())) {
            throw ApiError(http::status::conflict, "outside_library",
                           "The sound's file is no longer inside its library.");
        }
        // The file needs no change, so nothing is journalled or copied; save() still stores the
        // edits.
        if (!wave.changes_file()) {
            return std::nullopt;
        }
        // The new content goes into a copy first and takes the sound's place only once it is
        // written, so a failed write does not touch the original.
        const fs::path copy = wave_edit_copy_path(asset.path);
        const std::int64_t edit = library_->store().with([&](Database& db) {
            return record_file_edit(db, request.id, FileEditKind::WaveRewrite, asset.path, copy);
        });
        step("wave-intent-recorded");
        // One variable carries the problem of either step: replacing is tried only when the copy
        // succeeded, and both failures end in the same branch below.
        auto problem = wave.write_copy(copy);
        if (!problem) {
            step("wave-copy-written");
            problem = replace_with_copy(copy, asset.path);
        }
        if (problem) {
            forget(edit);
            throw ApiError(http::status::unprocessable_entity, "wave_write_failed", *problem);
        }
        step("wave-file-replaced");
        // The entry is still open here. It is dropped together with the index change, so an end of
        // the process in between leaves a trace of the replaced file.
        return edit;
    }

    // Stores the edits, the columns, the file's new size and time and the end of the journal entry
    // in one transaction, so that none of them is kept without the others.
    void store_edits(const EditsRequest& request, const AssetFile& asset,
                     std::optional<std::int64_t> edit) {
        const std::int64_t id = request.id;
        library_->store().with([&](Database& db) {
            Transaction transaction(db);
            // A later edit replaces the stored objects instead of merging them. After {"note":"a"}
            // and then {"take":"2"}, metadata_json holds only take, but the note column keeps "a",
            // as columns change only for keys that were sent.
            auto store = db.prepare(
                "INSERT INTO sound_metadata_edits (asset_id, metadata_json, ucs_json, save_in_wave,"
                " updated_at) VALUES (?1, ?2, ?3, ?4, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))"
                " ON CONFLICT(asset_id) DO UPDATE SET metadata_json = excluded.metadata_json,"
                " ucs_json = excluded.ucs_json, save_in_wave = excluded.save_in_wave,"
                " updated_at = excluded.updated_at");
            store.bind(1, id)
                .bind(2, request.metadata.dump())
                .bind(3, request.ucs.dump())
                .bind(4, request.save_in_wave ? 1 : 0);
            store.run();
            // SQL cannot bind a column name, so it is joined into the statement; the value is
            // bound as a parameter.
            const auto set_column = [&](const std::string& column, const json& value) {
                auto update =
                    db.prepare("UPDATE sound_assets SET " + column + " = ?2 WHERE id = ?1");
                update.bind(1, id).bind(2, text_of(value));
                update.run();
            };
            // Column names come from the fixed lists above, never from the request.
            for (const auto key : kMetadataColumns) {
                // A key that was not sent leaves its column alone; one sent as null sets it to an
                // empty text.
                if (const auto found = request.metadata.find(std::string(key));
                    found != request.metadata.end()) {
                    set_column(std::string(key), *found);
                }
            }
            for (const auto key : kUcsColumns) {
                if (const auto found = request.ucs.find(std::string(key));
                    found != request.ucs.end()) {
                    set_column("ucs_" + std::string(key), *found);
                }
            }
            if (request.save_in_wave) {
                std::error_code error;
                const auto size = fs::file_size(asset.path, error);
                const auto written = fs::last_write_time(asset.path, error);
                if (!error) {
                    auto update = db.prepare(
                        "UPDATE sound_assets SET size = ?2, mtime_ns = ?3 WHERE id = ?1");
                    // The time counts from the epoch of the file system clock, which need not be
                    // that of 1970, so it compares only with times taken the same way.
                    update.bind(1, id)
                        .bind(2, static_cast<std::int64_t>(size))
                        .bind(3, static_cast<std::int64_t>(
                                     std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         written.time_since_epoch())
                                         .count()));
                    update.run();
                }
            }
            // Last step before the commit: the file and the index now agree, and the entry has
            // done its work.
            if (edit) {
                forget_file_edit(db, *edit);
            }
            transaction.commit();
        });
    }

    // Swallows store errors on purpose: callers are about to report an earlier failure, which must
    // not be replaced by this one.
    void forget(std::int64_t edit) {
        try {
            library_->store().with([&](Database& db) { forget_file_edit(db, edit); });
        } catch (const std::exception&) {
            // Left for the next start, which finds nothing to do for it.
        }
    }

    // The hook is optional, and calling an empty std::function would throw.
    void step(std::string_view name) const {
        if (step_) {
            step_(name);
        }
    }

    std::shared_ptr<SoundLibrary> library_;
    // Orders the edits of one sound; edits of different sounds do not have to wait for each other
    // here.
    std::shared_ptr<AssetEditLocks> locks_;
    FileEditStepHook step_;
};

} // namespace

std::span<const Migration> sound_file_edit_migrations() {
    return kSoundFileEditsMigrations;
}

// A sound without stored edits gets empty objects and false, so the answer has the same three
// members either way.
json stored_metadata_edits(Database& db, std::int64_t asset_id) {
    auto select = db.prepare("SELECT metadata_json, ucs_json, save_in_wave FROM"
                             " sound_metadata_edits WHERE asset_id = ?1");
    select.bind(1, asset_id);
    if (!select.step()) {
        return {{"metadata", json::object()}, {"ucs", json::object()}, {"save_in_wave", false}};
    }
    // Parsing is told not to throw: text that is not valid JSON gives a discarded value instead of
    // an exception.
    return {{"metadata", json::parse(select.column_text(0), nullptr, false)},
            {"ucs", json::parse(select.column_text(1), nullptr, false)},
            {"save_in_wave", select.column_int64(2) != 0}};
}

void register_sound_file_edit_routes(Router& router, std::shared_ptr<SoundLibrary> library,
                                     FileEditSetup setup) {
    auto pool = setup.pool ? setup.pool : std::make_shared<WorkPool>();
    // Code elsewhere that edits the same sounds is ordered with these routes only if it is given
    // the same locks object.
    auto locks = setup.locks ? setup.locks : std::make_shared<AssetEditLocks>();
    auto editor =
        std::make_shared<SoundFileEditor>(std::move(library), locks, std::move(setup.step));
    // The edits rewrite or move whole files: they run on the pool, and the request threads
    // serve other requests meanwhile.
    router.add_deferred(http::verb::patch, "/sound-library/assets/{id}/file", pool,
                        [editor](const Request& request) -> Work {
                            // The capture is evaluated when the handler runs, so a bad request
                            // throws before any work is queued. The captured pointer keeps the
                            // editor alive until the work is done.
                            return [editor, rename = read_rename(request)] {
                                return json_response(editor->rename(rename));
                            };
                        });
    router.add_deferred(http::verb::put, "/sound-library/assets/{id}/metadata-edits", pool,
                        [editor](const Request& request) -> Work {
                            // Same split as above: the body is parsed at once, and the saving
                            // waits for the pool. The answer is ok only when save() returned
                            // without throwing.
                            return [editor, edits = read_edits(request)] {
                                editor->save(edits);
                                return json_response({{"ok", true}});
                            };
                        });
}

} // namespace quillarby::sidecar
