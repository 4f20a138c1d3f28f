#pragma once
// The tools manager's table: one row per installation it made.

#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> tools_migrations();

} // namespace quillarby::sidecar
