#include "tools/tools_schema.h"

#include <array>

namespace quillarby::sidecar {

namespace {

constexpr std::array<Migration, 1> kMigrations = {{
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
}};

} // namespace

std::span<const Migration> tools_migrations() {
    return kMigrations;
}

} // namespace quillarby::sidecar
