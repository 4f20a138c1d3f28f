/*
 * Stores the descriptors of sounds in the database and decides which of them still hold. A row is
 * stamped with the size and modification time its sound had in the index, and with the descriptor
 * version; when one of them differs, the sound counts as pending again. Analysing and storing are
 * separate steps: analyse_sound reads the stamp and the file without writing, and store_described
 * commits a whole batch at once. Sounds that cannot be analysed get a row too, with a reason in
 * place of a vector, so they are not tried over and over.
 */
#include "similar/descriptor_store.h"

#include <array>
#include <cstring>
#include <nlohmann/json.hpp>

namespace quillarby::sidecar {

namespace {

constexpr std::array kDescriptorStoreMigrations = {
    Migration{"similar-0001-descriptors",
              "CREATE TABLE sound_descriptors ("
              " asset_id INTEGER PRIMARY KEY REFERENCES sound_assets(id) ON DELETE CASCADE,"
              " file_size INTEGER NOT NULL,"
              " modified INTEGER NOT NULL,"
              " vector TEXT NOT NULL);"},
    // Descriptors of a new kind, stamped with the indexed size and time of their sound and with
    // their version; the old ones are computed again by the next analysis.
    Migration{"similar-0002-versioned-descriptors",
              "DROP TABLE sound_descriptors;"
              "CREATE TABLE sound_descriptors ("
              " asset_id INTEGER PRIMARY KEY REFERENCES sound_assets(id) ON DELETE CASCADE,"
              " size INTEGER NOT NULL,"
              " mtime_ns INTEGER NOT NULL,"
              " version INTEGER NOT NULL,"
              // float64 values, native byte order; NULL when the sound could not be analysed.
              " vector BLOB,"
              " failure TEXT);"},
};

std::string packed(const SoundDescriptors& values) {
    std::string bytes(values.size() * sizeof(double), '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// A blob of another length than the current descriptor count requires is refused. The values are
// copied because the bytes of a string need not be aligned for double.
std::optional<SoundDescriptors> unpacked(const std::string& bytes) {
    if (bytes.size() != descriptor_size() * sizeof(double)) {
        return std::nullopt;
    }
    SoundDescriptors values(descriptor_size());
    std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
}

/// Whether the stored row of a sound is current, and its vector when it has one.
struct StoredRow {
    // True with no values means the sound was tried and has no usable vector; false means it has
    // to be analysed.
    bool current = false;
    std::optional<SoundDescriptors> values;
};

StoredRow stored_row(Store& store, std::int64_t asset_id) {
    return store.with([&](Database& db) {
        // The stamp is compared inside the query, so a missing row and an outdated one look the
        // same: no result. If the index says 5000 bytes and the row 4000, the row is not current.
        auto select = db.prepare("SELECT d.vector FROM sound_descriptors d"
                                 " JOIN sound_assets a ON a.id = d.asset_id"
                                 " WHERE d.asset_id = ?1 AND d.version = ?2"
                                 " AND d.size = a.size AND d.mtime_ns = a.mtime_ns");
        select.bind(1, asset_id).bind(2, kDescriptorVersion);
        StoredRow row;
        if (select.step()) {
            row.current = true;
            if (!select.is_null(0)) {
                row.values = unpacked(select.column_blob(0));
            }
        }
        return row;
    });
}

} // namespace

std::span<const Migration> descriptor_migrations() {
    return kDescriptorStoreMigrations;
}

/// A sound without current descriptors (?1: the current version).
constexpr const char* kPendingCondition =
    "(d.asset_id IS NULL OR d.version <> ?1 OR d.size <> a.size OR d.mtime_ns <> a.mtime_ns)";

// The left join keeps sounds that have no descriptor row at all. The condition tests that case by
// itself, since comparing the missing columns gives NULL and not true. The id order is the one a
// run falls back on when no databases go first.
std::vector<PendingDescriptor> pending_descriptors(Store& store) {
    return store.with([&](Database& db) {
        auto select =
            db.prepare(std::string("SELECT a.id, a.path, a.database_id FROM sound_assets a"
                                   " LEFT JOIN sound_descriptors d ON d.asset_id = a.id WHERE ") +
                       kPendingCondition + " ORDER BY a.id");
        select.bind(1, kDescriptorVersion);
        std::vector<PendingDescriptor> pending;
        while (select.step()) {
            pending.push_back(
                {select.column_int64(0), select.column_text(1), select.column_int64(2)});
        }
        return pending;
    });
}

// Answers the number of sounds and how many of them are pending: 10 sounds with 3 outdated give 10
// and 3. Without matching sounds the sum is NULL, which coalesce turns into 0.
DescriptionProgress
description_progress(Store& store, const std::optional<std::vector<std::int64_t>>& database_ids) {
    return store.read([&](Database& db) {
        auto select = db.prepare(
            std::string("SELECT count(*), coalesce(sum(") + kPendingCondition +
            "), 0) FROM sound_assets a LEFT JOIN sound_descriptors d ON d.asset_id = a.id" +
            (database_ids ? " WHERE a.database_id IN (SELECT value FROM json_each(?2))" : ""));
        select.bind(1, kDescriptorVersion);
        // The ids travel as one JSON text, so the query needs a single parameter for a list of any
        // length. That parameter exists only when databases were given, and an empty list matches
        // no sound.
        if (database_ids) {
            select.bind(2, nlohmann::json(*database_ids).dump());
        }
        select.step();
        return DescriptionProgress{select.column_int64(0), select.column_int64(1)};
    });
}

namespace {

/// The indexed size and time of a sound; none when it left the index.
std::optional<std::pair<std::int64_t, std::int64_t>> indexed_stamp(Store& store,
                                                                   std::int64_t asset_id) {
    return store.with([&](Database& db) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        auto select = db.prepare("SELECT size, mtime_ns FROM sound_assets WHERE id = ?1");
        select.bind(1, asset_id);
        if (!select.step()) {
            return std::nullopt;
        }
        return std::pair{select.column_int64(0), select.column_int64(1)};
    });
}

} // namespace

// Writes nothing, so a slow file does not keep a transaction open. A sound that has left the index
// is still described, but its empty stamp makes store_described pass over it.
DescribedSound analyse_sound(Store& store, std::int64_t asset_id,
                             const std::filesystem::path& file) {
    DescribedSound sound;
    sound.asset_id = asset_id;
    // The stamp is read before the file: a change while it is read makes the row outdated.
    sound.stamp = indexed_stamp(store, asset_id);
    sound.described = describe_sound(file);
    return sound;
}

// Takes the same stamp as an analysed sound, so the reason stands until the indexed size or time,
// or the descriptor version, changes.
DescribedSound unanalysable_sound(Store& store, std::int64_t asset_id, std::string reason) {
    return {asset_id, indexed_stamp(store, asset_id), std::move(reason)};
}

void store_described(Store& store, std::span<const DescribedSound> sounds) {
    store.with([&](Database& db) {
        Transaction transaction(db);
        // The EXISTS test covers a sound deleted after its stamp was read: nothing is inserted for
        // it, where a plain insert could break the foreign key and lose the whole batch. An
        // existing row is overwritten in full.
        auto upsert = db.prepare(
            "INSERT INTO sound_descriptors (asset_id, size, mtime_ns, version, vector, failure)"
            " SELECT ?1, ?2, ?3, ?4, ?5, ?6 WHERE EXISTS (SELECT 1 FROM sound_assets WHERE id = ?1)"
            " ON CONFLICT (asset_id) DO UPDATE SET size = excluded.size,"
            " mtime_ns = excluded.mtime_ns, version = excluded.version,"
            " vector = excluded.vector, failure = excluded.failure");
        for (const auto& sound : sounds) {
            if (!sound.stamp) {
                continue; // the sound left the index meanwhile
            }
            // One prepared statement serves the whole batch and has to be reset before it takes
            // the next sound.
            upsert.reset();
            upsert.bind(1, sound.asset_id)
                .bind(2, sound.stamp->first)
                .bind(3, sound.stamp->second)
                .bind(4, kDescriptorVersion);
            // Either the vector or the reason is set and the other is bound to null, so nothing is
            // left over from the sound before or from an older row.
            if (const auto* values = std::get_if<SoundDescriptors>(&sound.described)) {
                const std::string bytes = packed(*values);
                upsert.bind_blob(5, bytes.data(), bytes.size());
                upsert.bind(6, nullptr);
            } else {
                upsert.bind(5, nullptr);
                upsert.bind(6, std::string_view(std::get<std::string>(sound.described)));
            }
            upsert.run();
        }
        transaction.commit();
    });
}

// The result is answered even when nothing was stored because the sound is no longer in the index.
std::variant<SoundDescriptors, std::string> analyse_and_store(Store& store, std::int64_t asset_id,
                                                              const std::filesystem::path& file) {
    DescribedSound sound = analyse_sound(store, asset_id, file);
    store_described(store, std::span(&sound, 1));
    return std::move(sound.described);
}

// A current row settles the answer without opening the file, also when it records a failure: the
// caller then gets none at once. Otherwise the sound is analysed during the call and stored for
// the next one.
std::optional<SoundDescriptors> sound_descriptors(Store& store, std::int64_t asset_id,
                                                  const std::filesystem::path& file) {
    StoredRow row = stored_row(store, asset_id);
    if (row.current) {
        return row.values;
    }
    auto described = analyse_and_store(store, asset_id, file);
    if (auto* values = std::get_if<SoundDescriptors>(&described)) {
        return std::move(*values);
    }
    return std::nullopt;
}

// Only the version is checked here, not size and time: a sound whose file changed keeps its
// earlier vector in this list until it is analysed again.
std::vector<StoredDescriptors> library_descriptors(Store& store) {
    return store.with([&](Database& db) {
        auto select =
            db.prepare("SELECT d.asset_id, a.database_id, d.vector FROM sound_descriptors d"
                       " JOIN sound_assets a ON a.id = d.asset_id"
                       " WHERE d.version = ?1 AND d.vector IS NOT NULL ORDER BY d.asset_id");
        select.bind(1, kDescriptorVersion);
        std::vector<StoredDescriptors> all;
        while (select.step()) {
            // A vector of the wrong length is left out of the list instead of failing the whole
            // read.
            if (auto values = unpacked(select.column_blob(2))) {
                all.push_back({select.column_int64(0), select.column_int64(1), std::move(*values)});
            }
        }
        return all;
    });
}

} // namespace quillarby::sidecar
