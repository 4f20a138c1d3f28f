#pragma once
// /sound-library/assets/{id}/file (rename in the sound's folder) and
// /sound-library/assets/{id}/metadata-edits (edited texts, optionally written into the WAVE).

#include "http/router.h"
#include "http/work_pool.h"
#include "sound/asset_edit_locks.h"
#include "store/database.h"
#include "store/migrations.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

namespace quillarby::sidecar {

class SoundLibrary;

std::span<const Migration> sound_file_edit_migrations();

/// The stored edits of a sound as the asset answer's `metadataEdits`.
nlohmann::json stored_metadata_edits(Database& db, std::int64_t asset_id);

/// Told each step of a file edit as it is reached: "rename-intent-recorded",
/// "rename-file-moved", "rename-index-updated", "wave-intent-recorded", "wave-copy-written",
/// "wave-file-replaced", "edits-stored". Tests end the process or hold the edit there.
using FileEditStepHook = std::function<void(std::string_view step)>;

struct FileEditSetup {
    /// Where the edits run, off the request threads (a small pool is made when not given).
    std::shared_ptr<WorkPool> pool;
    /// The per-sound locks that order the edits of one sound (made when not given).
    std::shared_ptr<AssetEditLocks> locks;
    FileEditStepHook step;
};

void register_sound_file_edit_routes(Router& router, std::shared_ptr<SoundLibrary> library,
                                     FileEditSetup setup = {});

} // namespace quillarby::sidecar
