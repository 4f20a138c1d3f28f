#pragma once
// The tables every sidecar database has, whatever routes are built in.

#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> core_migrations();

} // namespace quillarby::sidecar
