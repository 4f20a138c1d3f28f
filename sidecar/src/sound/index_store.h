#pragma once
// Writes and reads of the sound index tables that the indexer and the routes share.

#include "sound/audio_analysis.h"
#include "store/database.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillarby::sidecar {

struct SoundDatabaseRow {
    std::int64_t id = 0;
    std::string name;
    std::string root;
};

/// The database of a library folder, made on first sight; its name is the folder's name.
SoundDatabaseRow ensure_sound_database(Database& db, const std::filesystem::path& root);

struct KnownFile {
    std::int64_t id = 0;
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;
};

/// The files of a database below `folder` (a resolved folder) as last indexed, by path. Read
/// through the index of paths: its cost is that of the folder, not of the whole database.
std::unordered_map<std::string, KnownFile> known_files(Database& db, std::int64_t database_id,
                                                       const std::filesystem::path& folder);
/// One file of a database as last indexed; nothing when the database does not hold it.
std::optional<KnownFile> known_file(Database& db, std::int64_t database_id,
                                    const std::string& path);

struct IndexedFile {
    std::string path;
    /// The folder below the library folder ("" at its top), '/'-separated.
    std::string folder;
    std::string name;
    /// Without the dot, lower case.
    std::string extension;
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;
    AudioAnalysis analysis;
};

/// The paths below `folder` (a resolved folder) that other databases than `database_id` hold.
std::unordered_set<std::string> files_of_other_databases(Database& db, std::int64_t database_id,
                                                         const std::filesystem::path& folder);

/// Adds the files or updates the ones already indexed (same path: same id, first date kept).
void store_indexed_files(Database& db, std::int64_t database_id, std::span<const IndexedFile> files,
                         std::string_view now);

void remove_indexed_files(Database& db, std::span<const std::int64_t> ids);

struct IndexSkip {
    std::string path;
    std::string reason;
};

/// The files that could not be read at the latest indexing of a database.
void replace_index_skips(Database& db, std::int64_t database_id, std::span<const IndexSkip> skips);
std::vector<IndexSkip> index_skips(Database& db, std::int64_t database_id);

struct StoredWaveform {
    std::int64_t database_id = 0;
    double duration = 0.0;
    int channels = 0;
    /// None for a sound without frames.
    std::optional<Peaks> peaks;
};

/// What the waveform of a sound is drawn from; nothing for an unknown sound.
std::optional<StoredWaveform> load_waveform(Database& db, std::int64_t asset_id);

/// The current time as ISO 8601 UTC text ("2026-01-31T12:00:00Z").
std::string utc_now_text();

} // namespace quillarby::sidecar
