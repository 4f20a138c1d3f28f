#include "sound/index_store.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

namespace quillarby::sidecar {

namespace {

std::string layout_json(const std::vector<ChannelLabel>& layout) {
    nlohmann::json channels = nlohmann::json::array();
    for (const auto& channel : layout) {
        channels.push_back(
            {{"index", channel.index}, {"label", channel.label}, {"role", channel.role}});
    }
    return channels.dump();
}

template <class T> void bind_optional(Statement& statement, int index, const std::optional<T>& v) {
    if (v) {
        statement.bind(index, *v);
    } else {
        statement.bind(index, nullptr);
    }
}

void bind_text_or_null(Statement& statement, int index, const std::string& text) {
    if (text.empty()) {
        statement.bind(index, nullptr);
    } else {
        statement.bind(index, std::string_view(text));
    }
}

} // namespace

SoundDatabaseRow ensure_sound_database(Database& db, const std::filesystem::path& root) {
    const std::string root_text = root.string();
    std::string name = root.filename().string();
    if (name.empty()) {
        name = root_text;
    }
    db.prepare("INSERT INTO sound_databases (name, root, created_at) VALUES (?1, ?2, ?3)"
               " ON CONFLICT (root) DO NOTHING")
        .bind(1, std::string_view(name))
        .bind(2, std::string_view(root_text))
        .bind(3, std::string_view(utc_now_text()))
        .run();
    auto select = db.prepare("SELECT id, name, root FROM sound_databases WHERE root = ?1");
    select.bind(1, std::string_view(root_text));
    select.step();
    return {select.column_int64(0), select.column_text(1), select.column_text(2)};
}

namespace {

/// The bounds of the paths below `folder`: from "folder/" up to, not including, "folder0" ('0'
/// follows '/'), so that a range of the index of paths holds them all.
std::pair<std::string, std::string> paths_below(const std::filesystem::path& folder) {
    std::string first = folder.string();
    if (!first.ends_with('/')) {
        first += '/';
    }
    std::string after = first;
    after.back() = '/' + 1;
    return {std::move(first), std::move(after)};
}

} // namespace

std::unordered_map<std::string, KnownFile> known_files(Database& db, std::int64_t database_id,
                                                       const std::filesystem::path& folder) {
    const auto [first, after] = paths_below(folder);
    std::unordered_map<std::string, KnownFile> files;
    // "+database_id": read through the range of paths, never the database's every sound.
    auto select = db.prepare("SELECT id, path, size, mtime_ns FROM sound_assets"
                             " WHERE path >= ?2 AND path < ?3 AND +database_id = ?1");
    select.bind(1, database_id).bind(2, std::string_view(first)).bind(3, std::string_view(after));
    while (select.step()) {
        files.emplace(
            select.column_text(1),
            KnownFile{select.column_int64(0), select.column_int64(2), select.column_int64(3)});
    }
    return files;
}

std::optional<KnownFile> known_file(Database& db, std::int64_t database_id,
                                    const std::string& path) {
    auto select = db.prepare("SELECT id, size, mtime_ns FROM sound_assets"
                             " WHERE path = ?1 AND database_id = ?2");
    select.bind(1, std::string_view(path)).bind(2, database_id);
    if (!select.step()) {
        return std::nullopt;
    }
    return KnownFile{select.column_int64(0), select.column_int64(1), select.column_int64(2)};
}

std::unordered_set<std::string> files_of_other_databases(Database& db, std::int64_t database_id,
                                                         const std::filesystem::path& folder) {
    const auto [first, after] = paths_below(folder);
    std::unordered_set<std::string> paths;
    auto select = db.prepare("SELECT path FROM sound_assets"
                             " WHERE path >= ?2 AND path < ?3 AND database_id <> ?1");
    select.bind(1, database_id).bind(2, std::string_view(first)).bind(3, std::string_view(after));
    while (select.step()) {
        paths.insert(select.column_text(0));
    }
    return paths;
}

namespace {

/// The columns an indexing writes, in the order of the batch table and the upsert.
constexpr std::string_view kIndexedColumns =
    "database_id, path, folder, name, extension, size, mtime_ns, frames, duration, sample_rate,"
    " channels, bit_depth, file_format, sample_format, loudness_lufs, peak_dbfs, channel_layout,"
    " library, description, originator, note, category, reference, orig_date, date_added,"
    " peaks_id";

} // namespace

void store_indexed_files(Database& db, std::int64_t database_id, std::span<const IndexedFile> files,
                         std::string_view now) {
    // The rows go into sound_assets in one statement: the text indexes, which their triggers
    // fill, then take the whole batch as one write instead of one per sound (each statement
    // that writes them makes them store what they hold so far), which keeps the cost of a sound
    // from growing with the index.
    db.exec(std::string("CREATE TEMP TABLE IF NOT EXISTS sound_index_batch (seq INTEGER PRIMARY "
                        "KEY, ") +
            std::string(kIndexedColumns) + ")");
    db.exec("DELETE FROM temp.sound_index_batch");
    auto insert_peaks =
        db.prepare("INSERT INTO sound_peaks (channels, points, data) VALUES (?1, ?2, ?3)");
    auto stage = db.prepare(std::string("INSERT INTO temp.sound_index_batch (") +
                            std::string(kIndexedColumns) +
                            ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13,"
                            " ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26)");
    for (const auto& file : files) {
        const AudioAnalysis& a = file.analysis;
        std::optional<std::int64_t> peaks_id;
        if (a.peaks.points > 0) {
            const std::string bytes = pack_float32_le(a.peaks.values);
            insert_peaks.reset();
            insert_peaks.bind(1, a.peaks.channels)
                .bind(2, a.peaks.points)
                .bind_blob(3, bytes.data(), bytes.size())
                .run();
            peaks_id = db.last_insert_rowid();
        }
        std::string description = a.texts.description;
        if (description.empty() && !a.texts.title.empty() &&
            a.texts.title != std::filesystem::path(file.name).stem().string()) {
            description = a.texts.title;
        }
        stage.reset();
        stage.bind(1, database_id)
            .bind(2, std::string_view(file.path))
            .bind(3, std::string_view(file.folder))
            .bind(4, std::string_view(file.name))
            .bind(5, std::string_view(file.extension))
            .bind(6, file.size)
            .bind(7, file.mtime_ns)
            .bind(8, a.frames)
            .bind(9, a.duration)
            .bind(10, a.sample_rate)
            .bind(11, a.channels);
        bind_optional(stage, 12, a.bit_depth);
        stage.bind(13, std::string_view(a.file_format)).bind(14, std::string_view(a.sample_format));
        bind_optional(stage, 15, a.loudness_lufs);
        bind_optional(stage, 16, a.peak_dbfs);
        stage.bind(17, std::string_view(layout_json(a.layout)));
        bind_text_or_null(stage, 18, a.texts.library);
        bind_text_or_null(stage, 19, description);
        bind_text_or_null(stage, 20, a.texts.originator);
        bind_text_or_null(stage, 21, a.texts.note);
        bind_text_or_null(stage, 22, a.texts.category);
        bind_text_or_null(stage, 23, a.texts.reference);
        bind_text_or_null(stage, 24, a.texts.orig_date);
        stage.bind(25, now);
        bind_optional(stage, 26, peaks_id);
        stage.run();
    }
    // New paths are added (tags start empty); known ones keep their id, first date, tags and
    // the fields that only edits set. ("WHERE true" lets the parser tell the upsert from a join.)
    db.exec(std::string("INSERT INTO sound_assets (") + std::string(kIndexedColumns) + ") SELECT " +
            std::string(kIndexedColumns) +
            " FROM temp.sound_index_batch WHERE true ORDER BY seq"
            " ON CONFLICT (path) DO UPDATE SET database_id = excluded.database_id,"
            " folder = excluded.folder, name = excluded.name, extension = excluded.extension,"
            " size = excluded.size, mtime_ns = excluded.mtime_ns, frames = excluded.frames,"
            " duration = excluded.duration, sample_rate = excluded.sample_rate,"
            " channels = excluded.channels, bit_depth = excluded.bit_depth,"
            " file_format = excluded.file_format, sample_format = excluded.sample_format,"
            " loudness_lufs = excluded.loudness_lufs, peak_dbfs = excluded.peak_dbfs,"
            " channel_layout = excluded.channel_layout, library = excluded.library,"
            " description = excluded.description, originator = excluded.originator,"
            " note = excluded.note, category = excluded.category, reference = excluded.reference,"
            " orig_date = excluded.orig_date, peaks_id = excluded.peaks_id");
    db.exec("DELETE FROM temp.sound_index_batch");
}

void remove_indexed_files(Database& db, std::span<const std::int64_t> ids) {
    auto remove = db.prepare("DELETE FROM sound_assets WHERE id = ?1");
    for (const auto id : ids) {
        remove.reset();
        remove.bind(1, id).run();
    }
}

void replace_index_skips(Database& db, std::int64_t database_id, std::span<const IndexSkip> skips) {
    db.prepare("DELETE FROM sound_index_skips WHERE database_id = ?1").bind(1, database_id).run();
    auto insert = db.prepare("INSERT OR REPLACE INTO sound_index_skips (database_id, path, reason)"
                             " VALUES (?1, ?2, ?3)");
    for (const auto& skip : skips) {
        insert.reset();
        insert.bind(1, database_id)
            .bind(2, std::string_view(skip.path))
            .bind(3, std::string_view(skip.reason))
            .run();
    }
}

std::vector<IndexSkip> index_skips(Database& db, std::int64_t database_id) {
    std::vector<IndexSkip> skips;
    auto select = db.prepare(
        "SELECT path, reason FROM sound_index_skips WHERE database_id = ?1 ORDER BY path");
    select.bind(1, database_id);
    while (select.step()) {
        skips.push_back({select.column_text(0), select.column_text(1)});
    }
    return skips;
}

std::optional<StoredWaveform> load_waveform(Database& db, std::int64_t asset_id) {
    auto select = db.prepare("SELECT a.database_id, a.duration, a.channels, p.channels, p.points,"
                             " p.data FROM sound_assets a LEFT JOIN sound_peaks p"
                             " ON p.id = a.peaks_id WHERE a.id = ?1");
    select.bind(1, asset_id);
    if (!select.step()) {
        return std::nullopt;
    }
    StoredWaveform waveform;
    waveform.database_id = select.column_int64(0);
    waveform.duration = select.column_double(1);
    waveform.channels = static_cast<int>(select.column_int64(2));
    if (!select.is_null(3)) {
        Peaks peaks;
        peaks.channels = static_cast<int>(std::max<std::int64_t>(select.column_int64(3), 0));
        peaks.points = static_cast<int>(std::max<std::int64_t>(select.column_int64(4), 0));
        peaks.values = unpack_float32_le(select.column_blob(5));
        // A stored blob shorter than its counts say is padded rather than read past.
        peaks.values.resize(static_cast<std::size_t>(peaks.channels) *
                            static_cast<std::size_t>(peaks.points));
        waveform.peaks = std::move(peaks);
    }
    return waveform;
}

std::string utc_now_text() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    const auto length = std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(text, length);
}

} // namespace quillarby::sidecar
