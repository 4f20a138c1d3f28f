#pragma once
// The chat tables shared by the chat routes and the sidebar's asset routes: one row per chat
// and its messages, oldest first by id. Other chat state (workflows, compositions, skills)
// brings its own migrations.

#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

std::span<const Migration> chat_schema_migrations();

} // namespace quillarby::sidecar
