#pragma once
// Imports one dropped audio file (rather than a folder) into a sound database.

#include "store/store.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillarby::sidecar {

struct SingleFileOutcome {
    /// True when the file is now in the database (read now, or unchanged since it was).
    bool stored = false;
    /// Why it could not be read, when it could not.
    std::string failure;
};

/// Reads `file` (resolved, inside `library_folder`) unless the database holds it unchanged.
SingleFileOutcome import_single_file(Store& store, std::int64_t database_id,
                                     const std::filesystem::path& file,
                                     const std::filesystem::path& library_folder);

/// The number of audio files the indexer would look at below `folder` (hidden entries left out).
std::size_t count_audio_files(const std::filesystem::path& folder);

} // namespace quillarby::sidecar
