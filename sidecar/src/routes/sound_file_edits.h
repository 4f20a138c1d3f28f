#pragma once
// /sound-library/assets/{id}/file (rename in the sound's folder) and
// /sound-library/assets/{id}/metadata-edits (edited texts, optionally written into the WAVE).

#include "http/router.h"
#include "store/database.h"
#include "store/migrations.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <span>

namespace quillarby::sidecar {

class SoundLibrary;

std::span<const Migration> sound_file_edit_migrations();

/// The stored edits of a sound as the asset answer's `metadataEdits`.
nlohmann::json stored_metadata_edits(Database& db, std::int64_t asset_id);

void register_sound_file_edit_routes(Router& router, std::shared_ptr<SoundLibrary> library);

} // namespace quillarby::sidecar
