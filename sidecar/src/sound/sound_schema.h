#pragma once
// The tables of the sound index: databases (one per library folder), sounds, their peaks and
// the text index over them.

#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> sound_index_migrations();

} // namespace quillarby::sidecar
