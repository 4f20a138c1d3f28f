/*
 * Holds the SQL that creates the project library's tables, as a constant list of named migrations
 * handed out as a span.
 */
#include "projects/project_schema.h"

#include <array>

namespace quillarby::sidecar {

namespace {

// CHECK (id = 1) limits the settings to a single row. NOCASE makes "Drums" and "drums" the same
// folder name. Deleting a folder keeps its projects' marks and only clears folder_id, which SQLite
// does only while foreign keys are enabled on the connection.
constexpr std::array kProjectSchemaMigrations = {
    Migration{"projects-0001-settings-folders-marks",
              "CREATE TABLE project_library_settings ("
              " id INTEGER PRIMARY KEY CHECK (id = 1),"
              " roots_json TEXT NOT NULL,"
              " recursive INTEGER NOT NULL,"
              " sort_by TEXT NOT NULL,"
              " watch_folder INTEGER NOT NULL);"
              "CREATE TABLE project_folders ("
              " id TEXT PRIMARY KEY,"
              " name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
              " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));"
              "CREATE TABLE project_marks ("
              " path TEXT PRIMARY KEY,"
              " favorite INTEGER NOT NULL DEFAULT 0,"
              " status TEXT NOT NULL DEFAULT 'Active',"
              " folder_id TEXT REFERENCES project_folders(id) ON DELETE SET NULL,"
              " last_opened TEXT NOT NULL DEFAULT '');"},
};

} // namespace

std::span<const Migration> project_library_migrations() {
    return kProjectSchemaMigrations;
}

} // namespace quillarby::sidecar
