#pragma once
// The tools manager's tables: the installations it made and its jobs.

#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> tools_migrations();

} // namespace quillarby::sidecar
