#pragma once
// Renaming and removing sound databases in the index. Removal drops the index only: the audio
// files in the database's folder are never touched.

#include "store/database.h"

#include <cstdint>
#include <string_view>

namespace quillarby::sidecar {

enum class DatabaseRename { Renamed, Missing, NameTaken };

/// Gives the database `name`, unless another database has it already (in any letter case).
DatabaseRename rename_sound_database(Database& db, std::int64_t id, std::string_view name);

/// Drops the database and the index rows of its sounds (with everything that hangs on them), and
/// records its folder so that a later start does not index it again. False for an unknown id.
bool remove_sound_database(Database& db, std::int64_t id);

/// Whether the database of this library folder was removed.
bool sound_database_removed(Database& db, std::string_view root);

} // namespace quillarby::sidecar
