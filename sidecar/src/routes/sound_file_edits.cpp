#include "routes/sound_file_edits.h"

#include "http/response.h"
#include "http/validation.h"
#include "sound/asset_record.h"
#include "sound/path_guard.h"
#include "sound/sound_file_edits.h"
#include "sound/sound_library.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::array<Migration, 1> kSoundFileEditsMigrations{{
    {"sound-edits-0001-metadata",
     "CREATE TABLE sound_metadata_edits ("
     " asset_id INTEGER PRIMARY KEY REFERENCES sound_assets(id) ON DELETE CASCADE,"
     " metadata_json TEXT NOT NULL,"
     " ucs_json TEXT NOT NULL,"
     " save_in_wave INTEGER NOT NULL,"
     " updated_at TEXT NOT NULL);"},
}};

/// Edited texts that have a column of their own, by the key the page sends.
constexpr std::array<std::string_view, 12> kMetadataColumns{
    "description", "originator", "library", "category", "subcategory", "note",
    "project",     "tags",       "scene",   "take",     "tape",        "reference"};
constexpr std::array<std::string_view, 10> kUcsColumns{
    "catid",    "category",     "subcategory",    "fxname",   "creatorid",
    "sourceid", "usercategory", "vendorcategory", "userdata", "source"};
/// The texts a WAVE file can carry.
constexpr std::array<std::string_view, 5> kWaveKeys{"title", "description", "originator", "library",
                                                    "category"};

[[noreturn]] void asset_not_found() {
    throw ApiError(http::status::not_found, "not_found", "Sound not found.");
}

struct AssetFile {
    std::int64_t database_id = 0;
    fs::path path;
};

AssetFile load_asset_file(SoundLibrary& library, std::int64_t id) {
    auto found = library.store().with([&](Database& db) -> std::optional<AssetFile> {
        auto select = db.prepare("SELECT database_id, path FROM sound_assets WHERE id = ?1");
        select.bind(1, id);
        if (!select.step()) {
            return std::nullopt;
        }
        return AssetFile{select.column_int64(0), select.column_text(1)};
    });
    if (!found || !library.database(found->database_id)) {
        asset_not_found();
    }
    return *found;
}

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

std::string lower_extension(const fs::path& path) {
    std::string extension = path.extension().string();
    if (!extension.empty() && extension.front() == '.') {
        extension.erase(0, 1);
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

json rename_file(SoundLibrary& library, const Request& request) {
    const std::int64_t id = request.param_int("id");
    const json body = request.json();
    require_object(body);
    const std::string name = required_member(body, "name", JsonKind::String).get<std::string>();
    if (const auto problem = file_name_problem(name)) {
        throw ApiError(http::status::bad_request, "invalid_name", *problem);
    }
    const AssetFile asset = load_asset_file(library, id);
    const fs::path target = asset.path.parent_path() / name;
    if (target == asset.path) {
        return {{"asset", asset_json(library, id)}};
    }
    const auto state = library.database(asset.database_id);
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(asset.path.parent_path(), error);
    if (error || !state ||
        !PathGuard::is_within(fs::weakly_canonical(state->row.root, error), folder)) {
        throw ApiError(http::status::conflict, "outside_library",
                       "The sound's folder is no longer inside its library.");
    }
    const RenameResult result = rename_without_replacing(asset.path, target);
    switch (result.outcome) {
    case RenameOutcome::Renamed:
        break;
    case RenameOutcome::Exists:
        throw ApiError(http::status::conflict, "already_exists",
                       "A file named \"" + name + "\" already exists in this folder.");
    case RenameOutcome::Missing:
        throw ApiError(http::status::not_found, "file_missing", "The audio file is missing.");
    case RenameOutcome::Failed:
        throw ApiError(http::status::internal_server_error, "rename_failed",
                       "The audio file could not be renamed: " + result.error);
    }
    try {
        library.store().with([&](Database& db) {
            auto update = db.prepare(
                "UPDATE sound_assets SET path = ?2, name = ?3, extension = ?4 WHERE id = ?1");
            update.bind(1, id)
                .bind(2, target.string())
                .bind(3, name)
                .bind(4, lower_extension(target));
            update.run();
        });
    } catch (...) {
        // Keep the index and the disk in step: the file goes back under its old name.
        rename_without_replacing(target, asset.path);
        throw;
    }
    library.note_index_changed();
    return {{"asset", asset_json(library, id)}};
}

std::string text_of(const json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return value.dump();
}

void save_edits(SoundLibrary& library, const Request& request) {
    const std::int64_t id = request.param_int("id");
    const json body = request.json();
    require_object(body);
    const json& metadata = required_member(body, "metadata", JsonKind::Object);
    const json& ucs = required_member(body, "ucs", JsonKind::Object);
    const bool save_in_wave = required_member(body, "saveInWave", JsonKind::Boolean).get<bool>();
    const AssetFile asset = load_asset_file(library, id);

    if (save_in_wave) {
        WaveTexts texts;
        for (const auto key : kWaveKeys) {
            if (const auto found = metadata.find(std::string(key)); found != metadata.end()) {
                texts[std::string(key)] = text_of(*found);
            }
        }
        if (const auto problem = write_wave_texts(asset.path, texts)) {
            throw ApiError(http::status::unprocessable_entity, "wave_write_failed", *problem);
        }
    }

    library.store().with([&](Database& db) {
        Transaction transaction(db);
        auto store = db.prepare(
            "INSERT INTO sound_metadata_edits (asset_id, metadata_json, ucs_json, save_in_wave,"
            " updated_at) VALUES (?1, ?2, ?3, ?4, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))"
            " ON CONFLICT(asset_id) DO UPDATE SET metadata_json = excluded.metadata_json,"
            " ucs_json = excluded.ucs_json, save_in_wave = excluded.save_in_wave,"
            " updated_at = excluded.updated_at");
        store.bind(1, id)
            .bind(2, metadata.dump())
            .bind(3, ucs.dump())
            .bind(4, save_in_wave ? 1 : 0);
        store.run();
        const auto set_column = [&](const std::string& column, const json& value) {
            auto update = db.prepare("UPDATE sound_assets SET " + column + " = ?2 WHERE id = ?1");
            update.bind(1, id).bind(2, text_of(value));
            update.run();
        };
        // Column names come from the fixed lists above, never from the request.
        for (const auto key : kMetadataColumns) {
            if (const auto found = metadata.find(std::string(key)); found != metadata.end()) {
                set_column(std::string(key), *found);
            }
        }
        for (const auto key : kUcsColumns) {
            if (const auto found = ucs.find(std::string(key)); found != ucs.end()) {
                set_column("ucs_" + std::string(key), *found);
            }
        }
        if (save_in_wave) {
            std::error_code error;
            const auto size = fs::file_size(asset.path, error);
            const auto written = fs::last_write_time(asset.path, error);
            if (!error) {
                auto update =
                    db.prepare("UPDATE sound_assets SET size = ?2, mtime_ns = ?3 WHERE id = ?1");
                update.bind(1, id)
                    .bind(2, static_cast<std::int64_t>(size))
                    .bind(3, static_cast<std::int64_t>(
                                 std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     written.time_since_epoch())
                                     .count()));
                update.run();
            }
        }
        transaction.commit();
    });
    library.note_index_changed();
}

} // namespace

std::span<const Migration> sound_file_edit_migrations() {
    return kSoundFileEditsMigrations;
}

json stored_metadata_edits(Database& db, std::int64_t asset_id) {
    auto select = db.prepare("SELECT metadata_json, ucs_json, save_in_wave FROM"
                             " sound_metadata_edits WHERE asset_id = ?1");
    select.bind(1, asset_id);
    if (!select.step()) {
        return {{"metadata", json::object()}, {"ucs", json::object()}, {"save_in_wave", false}};
    }
    return {{"metadata", json::parse(select.column_text(0), nullptr, false)},
            {"ucs", json::parse(select.column_text(1), nullptr, false)},
            {"save_in_wave", select.column_int64(2) != 0}};
}

void register_sound_file_edit_routes(Router& router, std::shared_ptr<SoundLibrary> library) {
    router.add(http::verb::patch, "/sound-library/assets/{id}/file",
               [library](const Request& request) {
                   return json_response(rename_file(*library, request));
               });
    router.add(http::verb::put, "/sound-library/assets/{id}/metadata-edits",
               [library](const Request& request) {
                   save_edits(*library, request);
                   return json_response({{"ok", true}});
               });
}

} // namespace quillarby::sidecar
