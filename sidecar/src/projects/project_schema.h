#pragma once
// The project library's own tables: its settings, the user's project folders and the marks
// (favourite, done, folder, last opening) kept per project path.

#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> project_library_migrations();

} // namespace quillarby::sidecar
