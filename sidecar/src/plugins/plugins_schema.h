#pragma once
// Tables of the stand-in's plug-in library: the user's edits, stored pictures and imports.

#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> plugins_migrations();

} // namespace quillarby::sidecar
