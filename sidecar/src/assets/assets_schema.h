#pragma once
// The sidebar's own tables: folders, playlists with their sounds, pins and the user's order.
// Chats live in the chat tables; the asset routes read and edit them there.

#include "store/migrations.h"

#include <span>

namespace quillarby::sidecar {

/// Needs the sound tables (a playlist's sounds point at them) and the chat tables.
std::span<const Migration> assets_migrations();

} // namespace quillarby::sidecar
