#pragma once
// Descriptors of the library's sounds, kept in the database beside the index and computed again
// when a file's size or modification time changes.

#include "similar/sound_descriptors.h"
#include "store/migrations.h"
#include "store/store.h"

#include <cstdint>
#include <optional>
#include <span>

namespace quillarby::sidecar {

std::span<const Migration> descriptor_migrations();

/// The stored descriptors of a sound, computed and stored first when missing or outdated; none
/// when the file cannot be analysed.
std::optional<SoundDescriptors> sound_descriptors(Store& store, std::int64_t asset_id,
                                                  const std::filesystem::path& file);

} // namespace quillarby::sidecar
