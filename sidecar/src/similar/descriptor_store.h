#pragma once
// Descriptors of the library's sounds, kept in the database beside the index. The import's
// analysis computes them (see descriptor_analysis.h); a vector holds while the sound's indexed
// size and modification time are those it was computed from and its version is the current one.
// A sound that could not be analysed keeps a row without a vector, so it is not tried again
// until its file changes.

#include "similar/sound_descriptors.h"
#include "store/migrations.h"
#include "store/store.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

std::span<const Migration> descriptor_migrations();

/// A sound whose descriptors are missing or outdated.
struct PendingDescriptor {
    std::int64_t asset_id = 0;
    std::string path;
    std::int64_t database_id = 0;
};

/// Every sound of the index whose descriptors are missing or outdated, by id.
std::vector<PendingDescriptor> pending_descriptors(Store& store);

/// A sound's descriptors (or why it cannot be analysed) and the indexed size and time they
/// were computed for.
struct DescribedSound {
    std::int64_t asset_id = 0;
    /// Size and modification time as indexed before the file was read; none when the sound
    /// was not in the index.
    std::optional<std::pair<std::int64_t, std::int64_t>> stamp;
    std::variant<SoundDescriptors, std::string> described;
};

/// Computes the sound's descriptors without storing them.
DescribedSound analyse_sound(Store& store, std::int64_t asset_id,
                             const std::filesystem::path& file);
/// A sound whose file cannot be analysed for `reason` (it is not read).
DescribedSound unanalysable_sound(Store& store, std::int64_t asset_id, std::string reason);

/// How far the analysis of some databases is: their sounds, and those of them whose
/// descriptors are missing or outdated.
struct DescriptionProgress {
    std::int64_t sounds = 0;
    std::int64_t pending = 0;
};
/// Of the databases given (every database: none given).
DescriptionProgress
description_progress(Store& store, const std::optional<std::vector<std::int64_t>>& database_ids);

/// Stores the descriptors of several sounds in one transaction (sounds that left the index
/// meanwhile are passed over).
void store_described(Store& store, std::span<const DescribedSound> sounds);

/// Computes the sound's descriptors and stores them (or that it cannot be analysed, with the
/// reason, which is answered).
std::variant<SoundDescriptors, std::string> analyse_and_store(Store& store, std::int64_t asset_id,
                                                              const std::filesystem::path& file);

/// The stored descriptors of a sound, computed and stored first when missing or outdated (a
/// sound the analysis has not reached yet); none when the file cannot be analysed.
std::optional<SoundDescriptors> sound_descriptors(Store& store, std::int64_t asset_id,
                                                  const std::filesystem::path& file);

struct StoredDescriptors {
    std::int64_t asset_id = 0;
    std::int64_t database_id = 0;
    SoundDescriptors values;
};

/// Every current vector of the library, by id: the library's statistics come from them all.
std::vector<StoredDescriptors> library_descriptors(Store& store);

} // namespace quillarby::sidecar
