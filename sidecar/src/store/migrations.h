#pragma once
// Schema migrations named by id. Each route family brings its own list; a migration runs once,
// in list order, inside a transaction, and its id is recorded in `schema_migrations`. Ids rather
// than numbers let families add migrations independently.

#include "store/database.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillarby::sidecar {

struct Migration {
    /// Unique and never changed once shipped, e.g. "core-0001-meta".
    std::string_view id;
    std::string_view sql;
};

/// Applies every migration not yet recorded; answers the ids it applied. A failing migration
/// leaves nothing of itself behind and throws SqliteError naming it.
std::vector<std::string> apply_migrations(Database& db, std::span<const Migration> migrations);

} // namespace quillarby::sidecar
