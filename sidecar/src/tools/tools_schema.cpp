/*
 * Holds the SQL that creates the tables for tool installations and tool jobs, as an ordered list
 * of named migrations that callers get as a read-only view.
 */
#include "tools/tools_schema.h"

#include <array>

namespace quillarby::sidecar {

namespace {

// UNIQUE allows one installation row per package and version. tool_jobs has neither that rule nor
// a foreign key, so repeated jobs and jobs without an installation row fit.
constexpr std::array<Migration, 2> kToolsSchemaMigrations = {{
    {"tools-0001-installations", R"sql(
CREATE TABLE tool_installations (
    installation_id TEXT PRIMARY KEY,
    package_id TEXT NOT NULL,
    version TEXT NOT NULL,
    status TEXT NOT NULL,
    size_bytes INTEGER NOT NULL,
    files_json TEXT NOT NULL,
    installed_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    UNIQUE (package_id, version)
);
)sql"},
    {"tools-0002-jobs", R"sql(
CREATE TABLE tool_jobs (
    job_id TEXT PRIMARY KEY,
    seq INTEGER NOT NULL,
    kind TEXT NOT NULL,
    package_id TEXT NOT NULL,
    version TEXT NOT NULL,
    installation_id TEXT NOT NULL,
    state TEXT NOT NULL,
    completed_bytes INTEGER NOT NULL,
    total_bytes INTEGER NOT NULL,
    error_code TEXT NOT NULL,
    files_json TEXT NOT NULL,
    source_folder TEXT NOT NULL
);
)sql"},
}};

} // namespace

std::span<const Migration> tools_migrations() {
    return kToolsSchemaMigrations;
}

} // namespace quillarby::sidecar
