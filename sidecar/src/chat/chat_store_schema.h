#pragma once
// The chat state beside the shared chat and message tables: each chat's current workflow, its
// compositions with their revisions and head, and the prompt presets saved for skill versions.

#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> chat_store_migrations();

} // namespace quillarby::sidecar
