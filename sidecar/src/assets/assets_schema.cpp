/*
 * Defines the sidebar's SQLite tables as one migration built at compile time and hands it out as a
 * span. Folder links on subfolders and playlists turn null when the folder row goes, and a
 * playlist's sound rows go with either the playlist or the sound; SQLite does this only on
 * connections that enforce foreign keys. Pins and order rows are keyed by type and id together, so
 * chat 5 and folder 5 can both be pinned, but chat 5 only once. Their position has no unique
 * constraint, so two rows may share one.
 */
#include "assets/assets_schema.h"

#include <array>

namespace quillarby::sidecar {

namespace {

// Pins and order rows name their item by type and id, so they are removed by the routes that
// delete the item. A removed folder leaves its playlists (and subfolders) at the top level.
constexpr std::array kAssetsSchemaMigrations = {
    Migration{"assets-0001-folders-playlists-pins-order",
              "CREATE TABLE asset_folders ("
              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " name TEXT NOT NULL,"
              " parent_id INTEGER REFERENCES asset_folders(id) ON DELETE SET NULL,"
              " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
              " updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));"
              "CREATE TABLE asset_playlists ("
              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " name TEXT NOT NULL,"
              " folder_id INTEGER REFERENCES asset_folders(id) ON DELETE SET NULL,"
              " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
              " updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));"
              "CREATE TABLE asset_playlist_audio ("
              " playlist_id INTEGER NOT NULL REFERENCES asset_playlists(id) ON DELETE CASCADE,"
              " asset_id INTEGER NOT NULL REFERENCES sound_assets(id) ON DELETE CASCADE,"
              " added_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
              " PRIMARY KEY (playlist_id, asset_id)) WITHOUT ROWID;"
              "CREATE INDEX asset_playlist_audio_by_asset ON asset_playlist_audio (asset_id);"
              "CREATE TABLE asset_pins ("
              " item_type TEXT NOT NULL CHECK (item_type IN ('chat', 'playlist', 'folder')),"
              " item_id INTEGER NOT NULL,"
              " position INTEGER NOT NULL,"
              " PRIMARY KEY (item_type, item_id));"
              "CREATE TABLE asset_sidebar_order ("
              " item_type TEXT NOT NULL CHECK (item_type IN ('chat', 'playlist', 'folder')),"
              " item_id INTEGER NOT NULL,"
              " position INTEGER NOT NULL,"
              " PRIMARY KEY (item_type, item_id));"},
};

} // namespace

// The span points into a constexpr array with static storage, so it stays valid for the whole run
// and callers need no copy.
std::span<const Migration> assets_migrations() {
    return kAssetsSchemaMigrations;
}

} // namespace quillarby::sidecar
