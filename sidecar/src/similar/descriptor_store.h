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
#include <variant>
#include <vector>

namespace quillarby::sidecar {

std::span<const Migration> descriptor_migrations();

/// A sound whose descriptors are missing or outdated.
struct PendingDescriptor {
    std::int64_t asset_id = 0;
    std::string path;
};

/// Every sound of the index whose descriptors are missing or outdated, by id.
std::vector<PendingDescriptor> pending_descriptors(Store& store);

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
