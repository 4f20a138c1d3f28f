#pragma once
// A sound as the pages read it (`SoundAssetRecord`), built from a `sound_assets` row.

#include "store/database.h"

#include <nlohmann/json.hpp>
#include <string>

namespace quillarby::sidecar {

/// The columns to select from `sound_assets a`, in the order `asset_record` reads them.
const std::string& asset_select_list();
/// How many columns `asset_select_list` names.
int asset_select_count();

/// The record of the row the statement stands on, its columns starting at `first`.
nlohmann::json asset_record(const Statement& row, int first = 0);

} // namespace quillarby::sidecar
