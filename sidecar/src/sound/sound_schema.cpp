#include "sound/sound_schema.h"

#include <array>

namespace quillarby::sidecar {

namespace {

// Texts that the text index searches besides the name, folder, description and tags.
#define QUILLARBY_SOUND_OTHER_TEXT(row)                                                            \
    "ifnull(" row ".library, '') || ' ' || "                                                       \
    "ifnull(" row ".originator, '') || ' ' || "                                                    \
    "ifnull(" row ".tape, '') || ' ' || "                                                          \
    "ifnull(" row ".scene, '') || ' ' || "                                                         \
    "ifnull(" row ".take, '') || ' ' || "                                                          \
    "ifnull(" row ".note, '') || ' ' || "                                                          \
    "ifnull(" row ".project, '') || ' ' || "                                                       \
    "ifnull(" row ".category, '') || ' ' || "                                                      \
    "ifnull(" row ".subcategory, '') || ' ' || "                                                   \
    "ifnull(" row ".reference, '') || ' ' || "                                                     \
    "ifnull(" row ".smart_desc, '') || ' ' || "                                                    \
    "ifnull(" row ".ucs_catid, '') || ' ' || "                                                     \
    "ifnull(" row ".ucs_category, '') || ' ' || "                                                  \
    "ifnull(" row ".ucs_subcategory, '') || ' ' || "                                               \
    "ifnull(" row ".ucs_fxname, '') || ' ' || "                                                    \
    "ifnull(" row ".ucs_usercategory, '') || ' ' || "                                              \
    "ifnull(" row ".ucs_vendorcategory, '') || ' ' || "                                            \
    "ifnull(" row ".file_format, '')"

constexpr std::array kSoundSchemaMigrations = {
    Migration{
        "sound-0001-index",
        "CREATE TABLE sound_databases ("
        " id INTEGER PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " root TEXT NOT NULL UNIQUE,"
        " created_at TEXT NOT NULL);"

        "CREATE TABLE sound_peaks ("
        " id INTEGER PRIMARY KEY,"
        " channels INTEGER NOT NULL,"
        " points INTEGER NOT NULL,"
        " data BLOB NOT NULL);"

        "CREATE TABLE sound_assets ("
        " id INTEGER PRIMARY KEY,"
        " database_id INTEGER NOT NULL REFERENCES sound_databases(id) ON DELETE CASCADE,"
        " path TEXT NOT NULL UNIQUE,"
        " folder TEXT NOT NULL,"
        " name TEXT NOT NULL,"
        " extension TEXT NOT NULL,"
        " size INTEGER NOT NULL,"
        " mtime_ns INTEGER NOT NULL,"
        " frames INTEGER NOT NULL,"
        " duration REAL NOT NULL,"
        " sample_rate INTEGER NOT NULL,"
        " channels INTEGER NOT NULL,"
        " bit_depth INTEGER,"
        " file_format TEXT NOT NULL,"
        " sample_format TEXT NOT NULL,"
        " loudness_lufs REAL,"
        " peak_dbfs REAL,"
        " channel_layout TEXT NOT NULL,"
        " library TEXT, description TEXT, originator TEXT, tape TEXT, scene TEXT,"
        " take TEXT, note TEXT, project TEXT, category TEXT, subcategory TEXT,"
        " reference TEXT, orig_date TEXT, date_added TEXT NOT NULL, smart_desc TEXT,"
        " tags TEXT,"
        // The tags as ",a,b,", lower case, so a filter can look for ",tag,".
        " tags_key TEXT GENERATED ALWAYS AS (',' || lower(replace(replace(replace(replace("
        "  replace(tags, ';', ','), '|', ','), ', ', ','), ' ,', ','), ',,', ',')) || ',')"
        "  VIRTUAL,"
        " ucs_catid TEXT, ucs_category TEXT, ucs_subcategory TEXT, ucs_fxname TEXT,"
        " ucs_creatorid TEXT, ucs_sourceid TEXT, ucs_usercategory TEXT,"
        " ucs_vendorcategory TEXT, ucs_userdata TEXT, ucs_source TEXT,"
        " ucs_confidence REAL,"
        " peaks_id INTEGER REFERENCES sound_peaks(id));"

        "CREATE INDEX sound_assets_database ON sound_assets(database_id);"
        "CREATE INDEX sound_assets_name ON sound_assets(name COLLATE NOCASE, id);"
        "CREATE INDEX sound_assets_duration ON sound_assets(duration, id);"
        "CREATE INDEX sound_assets_peaks ON sound_assets(peaks_id);"

        // Sounds that could not be read at the last indexing, with the reason.
        "CREATE TABLE sound_index_skips ("
        " database_id INTEGER NOT NULL REFERENCES sound_databases(id) ON DELETE CASCADE,"
        " path TEXT NOT NULL,"
        " reason TEXT NOT NULL,"
        " PRIMARY KEY (database_id, path));"

        // The text index keeps its own copy of the words, kept in step by triggers.
        "CREATE VIRTUAL TABLE sound_assets_fts USING fts5("
        " name, folder, description, tags, other,"
        " tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2 3');"

        "CREATE TRIGGER sound_assets_fts_insert AFTER INSERT ON sound_assets BEGIN"
        " INSERT INTO sound_assets_fts (rowid, name, folder, description, tags, other)"
        " VALUES (new.id, new.name, new.folder, new.description, "
        "new.tags, " QUILLARBY_SOUND_OTHER_TEXT(
            "new") ");"
                   " END;"
                   "CREATE TRIGGER sound_assets_fts_delete AFTER DELETE ON sound_assets BEGIN"
                   " DELETE FROM sound_assets_fts WHERE rowid = old.id;"
                   " DELETE FROM sound_peaks WHERE id = old.peaks_id"
                   "  AND NOT EXISTS (SELECT 1 FROM sound_assets WHERE peaks_id = old.peaks_id);"
                   " END;"
                   "CREATE TRIGGER sound_assets_fts_update AFTER UPDATE ON sound_assets BEGIN"
                   " DELETE FROM sound_assets_fts WHERE rowid = old.id;"
                   " INSERT INTO sound_assets_fts (rowid, name, folder, description, tags, other)"
                   " VALUES (new.id, new.name, new.folder, new.description, "
                   "new.tags, " QUILLARBY_SOUND_OTHER_TEXT(
                       "new") ");"
                              " DELETE FROM sound_peaks WHERE id = old.peaks_id AND old.peaks_id "
                              "IS NOT new.peaks_id"
                              "  AND NOT EXISTS (SELECT 1 FROM sound_assets WHERE peaks_id = "
                              "old.peaks_id);"
                              " END;"},
    // Sort orders served by an index instead of sorting every sound. (Indexes on the UCS
    // columns are left out: without statistics the planner then prefers them to the name order
    // and sorts every sound for a one-row page.)
    Migration{"sound-0002-order-indexes",
              "CREATE INDEX sound_assets_sample_rate ON sound_assets(sample_rate, id);"
              "CREATE INDEX sound_assets_channels ON sound_assets(channels, id);"},
    // Artwork: the digest of each image file (kept while its size and time hold) and the image
    // each sound shows.
    Migration{
        "artwork-0001-images",
        "CREATE TABLE sound_artworks ("
        " path TEXT PRIMARY KEY,"
        " size INTEGER NOT NULL,"
        " mtime_ns INTEGER NOT NULL,"
        " artwork_key TEXT NOT NULL,"
        " media_type TEXT NOT NULL);"
        "CREATE TABLE sound_asset_artwork ("
        " asset_id INTEGER PRIMARY KEY REFERENCES sound_assets(id) ON DELETE CASCADE,"
        " artwork_key TEXT NOT NULL,"
        " image_path TEXT NOT NULL);"
        "CREATE INDEX sound_asset_artwork_key ON sound_asset_artwork(artwork_key, asset_id);"},
    // Library folders whose database was removed: they are not indexed again at the next start.
    Migration{"sound-0003-database-removals", "CREATE TABLE sound_database_removals ("
                                              " root TEXT PRIMARY KEY,"
                                              " removed_at TEXT NOT NULL);"},
    // The names again as trigrams, so that a word is found inside a name ("jump" in
    // "bigjump.wav"), kept in step by triggers of their own; an existing index is filled here.
    Migration{"sound-0004-name-parts",
              "CREATE VIRTUAL TABLE sound_name_parts USING fts5(name, tokenize = 'trigram');"
              "INSERT INTO sound_name_parts (rowid, name) SELECT id, name FROM sound_assets;"
              "CREATE TRIGGER sound_name_parts_insert AFTER INSERT ON sound_assets BEGIN"
              " INSERT INTO sound_name_parts (rowid, name) VALUES (new.id, new.name);"
              " END;"
              "CREATE TRIGGER sound_name_parts_delete AFTER DELETE ON sound_assets BEGIN"
              " DELETE FROM sound_name_parts WHERE rowid = old.id;"
              " END;"
              "CREATE TRIGGER sound_name_parts_update AFTER UPDATE OF id, name ON sound_assets"
              " BEGIN"
              " DELETE FROM sound_name_parts WHERE rowid = old.id;"
              " INSERT INTO sound_name_parts (rowid, name) VALUES (new.id, new.name);"
              " END;"},
    // How many sounds each database holds, and how many of them have no UCS category (as the
    // "empty" filter of that column finds them), kept in step by triggers in the writes' own
    // transactions, so that a search without text that asks for all sounds or the unclassified
    // ones need not count them.
    Migration{"sound-0005-database-counts",
              "CREATE TABLE sound_database_counts ("
              " database_id INTEGER PRIMARY KEY,"
              " sounds INTEGER NOT NULL,"
              " unclassified INTEGER NOT NULL);"
              "INSERT INTO sound_database_counts (database_id, sounds, unclassified)"
              " SELECT database_id, count(*), sum(ifnull(ucs_catid, '') = '')"
              " FROM sound_assets GROUP BY database_id;"
              "CREATE TRIGGER sound_database_counts_insert AFTER INSERT ON sound_assets BEGIN"
              " INSERT INTO sound_database_counts (database_id, sounds, unclassified)"
              " VALUES (new.database_id, 1, ifnull(new.ucs_catid, '') = '')"
              " ON CONFLICT (database_id) DO UPDATE SET sounds = sounds + 1,"
              "  unclassified = unclassified + excluded.unclassified;"
              " END;"
              "CREATE TRIGGER sound_database_counts_delete AFTER DELETE ON sound_assets BEGIN"
              " UPDATE sound_database_counts SET sounds = sounds - 1,"
              "  unclassified = unclassified - (ifnull(old.ucs_catid, '') = '')"
              " WHERE database_id = old.database_id;"
              " END;"
              "CREATE TRIGGER sound_database_counts_update AFTER UPDATE OF database_id, ucs_catid"
              " ON sound_assets WHEN old.database_id IS NOT new.database_id"
              "  OR (ifnull(old.ucs_catid, '') = '') != (ifnull(new.ucs_catid, '') = '')"
              " BEGIN"
              " UPDATE sound_database_counts SET sounds = sounds - 1,"
              "  unclassified = unclassified - (ifnull(old.ucs_catid, '') = '')"
              " WHERE database_id = old.database_id;"
              " INSERT INTO sound_database_counts (database_id, sounds, unclassified)"
              " VALUES (new.database_id, 1, ifnull(new.ucs_catid, '') = '')"
              " ON CONFLICT (database_id) DO UPDATE SET sounds = sounds + 1,"
              "  unclassified = unclassified + excluded.unclassified;"
              " END;"
              "CREATE TRIGGER sound_database_counts_forget AFTER DELETE ON sound_databases BEGIN"
              " DELETE FROM sound_database_counts WHERE database_id = old.id;"
              " END;"},
    // The columns that search filters mostly ask for, by sound: a text search looks its hits up
    // here, in a few small pages, instead of reading each hit's whole row.
    Migration{"sound-0006-search-facts",
              "CREATE INDEX sound_assets_search_facts ON sound_assets(id, database_id, channels,"
              " sample_rate, duration, bit_depth, ucs_catid);"},
    // The names' trigrams again, each name after a space and with "_" and "-" as spaces (no
    // searched word holds them), so that a word found inside a name can be told from one found
    // where a word of the name begins (after a space) by the name index alone.
    Migration{"sound-0007-name-parts-after-space",
              "DROP TRIGGER IF EXISTS sound_name_parts_insert;"
              "DROP TRIGGER IF EXISTS sound_name_parts_update;"
              "DROP TRIGGER IF EXISTS sound_name_parts_delete;"
              "DROP TABLE IF EXISTS sound_name_parts;"
              "CREATE VIRTUAL TABLE sound_name_parts USING fts5(name, tokenize = 'trigram');"
              "INSERT INTO sound_name_parts (rowid, name)"
              " SELECT id, ' ' || replace(replace(name, '_', ' '), '-', ' ') FROM sound_assets;"
              "CREATE TRIGGER sound_name_parts_insert AFTER INSERT ON sound_assets BEGIN"
              " INSERT INTO sound_name_parts (rowid, name)"
              " VALUES (new.id, ' ' || replace(replace(new.name, '_', ' '), '-', ' '));"
              " END;"
              "CREATE TRIGGER sound_name_parts_delete AFTER DELETE ON sound_assets BEGIN"
              " DELETE FROM sound_name_parts WHERE rowid = old.id;"
              " END;"
              "CREATE TRIGGER sound_name_parts_update AFTER UPDATE OF id, name ON sound_assets"
              " BEGIN"
              " DELETE FROM sound_name_parts WHERE rowid = old.id;"
              " INSERT INTO sound_name_parts (rowid, name)"
              " VALUES (new.id, ' ' || replace(replace(new.name, '_', ' '), '-', ' '));"
              " END;"},
    // Word starts of up to six characters get lists of their own in the word index: a typed
    // word of that length is then read as one list instead of merging the lists of every word
    // it starts. The index is made again from the sounds (the triggers name it and stay).
    Migration{"sound-0008-word-prefixes",
              "DROP TABLE sound_assets_fts;"
              "CREATE VIRTUAL TABLE sound_assets_fts USING fts5("
              " name, folder, description, tags, other,"
              " tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2 3 4 5 6');"
              "INSERT INTO sound_assets_fts (rowid, name, folder, description, tags, other)"
              " SELECT a.id, a.name, a.folder, a.description, a.tags, " QUILLARBY_SOUND_OTHER_TEXT(
                  "a") " FROM sound_assets a;"},
};

#undef QUILLARBY_SOUND_OTHER_TEXT

} // namespace

std::span<const Migration> sound_index_migrations() {
    return kSoundSchemaMigrations;
}

} // namespace quillarby::sidecar
