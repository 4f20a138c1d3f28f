/*
 * Holds the SQL that creates the plug-in library's tables, as one named migration in a constant
 * array that plugins_migrations() hands out as a view.
 */
#include "plugins/plugins_schema.h"

#include <array>

namespace quillarby::sidecar {

namespace {

// The tables declare no foreign keys, so a row can name a plug-in or request without a matching
// row elsewhere. The key of plugin_insertions is request and position, so one request may insert
// the same plug-in twice.
constexpr std::array<Migration, 1> kPluginsSchemaMigrations = {{
    {"plugins-0001-edits-pictures-imports", R"sql(
CREATE TABLE plugin_edits (
    plugin_id TEXT PRIMARY KEY,
    favorite INTEGER NOT NULL DEFAULT 0,
    category_overrides TEXT,
    description TEXT
);
CREATE TABLE plugin_pictures (
    plugin_id TEXT PRIMARY KEY,
    media_type TEXT NOT NULL,
    bytes BLOB NOT NULL,
    width INTEGER NOT NULL,
    height INTEGER NOT NULL,
    source TEXT NOT NULL,
    version INTEGER NOT NULL
);
CREATE TABLE plugin_imports (
    request_id TEXT PRIMARY KEY,
    request_json TEXT NOT NULL,
    outcome_json TEXT NOT NULL,
    answered_status TEXT NOT NULL
);
CREATE TABLE plugin_insertions (
    request_id TEXT NOT NULL,
    position INTEGER NOT NULL,
    plugin_id TEXT NOT NULL,
    PRIMARY KEY (request_id, position)
);
CREATE TABLE plugin_meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql"},
}};

} // namespace

// The span points into an array with static storage, so it stays valid after the call.
std::span<const Migration> plugins_migrations() {
    return kPluginsSchemaMigrations;
}

} // namespace quillarby::sidecar
